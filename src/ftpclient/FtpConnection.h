#pragma once

#include "FtpError.h"
#include "FtpListing.h"
#include "FtpSettings.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <curl/curl.h>
#include <memory>
#include <optional>

// One FTP session over libcurl. The same easy handle serves every command, so libcurl
// keeps the control connection open between them. When the server has closed the session
// (an idle one, typically), the next command logs in again first; a command that finds the
// session gone before the server carried out anything is sent once more on a new one.
// Passive mode, IPv4, no proxy, binary transfers. TLS is used whenever the server offers it
// (explicit FTPS), with the certificate verified; a server that does not offer it is spoken
// to in plain FTP, unless the settings require TLS.
//
// Folder names are kept on the client side: every command names its folder with an
// absolute path in the URL, and libcurl sends only the CWDs needed to get there.
// A name of the last listing goes back to the server as the bytes it listed; other names
// go as UTF-8. Every failure throws FtpError with an Italian message; a name that no
// command can carry (a control character) is refused with AppError before anything is
// sent.
class FtpConnection {
public:
    struct Timeouts {
        int connectSeconds = 15;
        int responseSeconds = 30; // for each reply of the server
        int stallSeconds = 30;    // a transfer slower than 1 byte/s for this long fails
    };

    FtpConnection();
    ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    void setTimeouts(const Timeouts& timeouts) { m_timeouts = timeouts; }

    enum class Session {
        Closed, // never opened, or closed on purpose
        Open,   // the control connection is up, as far as the last look at it tells
        Lost    // the server closed it, or logging in again failed: the next command retries
    };

    // Logs in; any earlier session is dropped first.
    void connectTo(const FtpSettings& settings);
    void disconnect();
    // True from connectTo() to disconnect(), whether the session is open or lost meanwhile.
    bool isConnected() const { return m_curl != nullptr; }
    Session session() const;
    // Looks at the control connection without sending anything (the server may have closed
    // it while idle) and tells the session's state.
    Session checkSession();
    // True while the session is open and its control connection runs under TLS.
    bool isEncrypted() const { return session() == Session::Open && m_encrypted; }

    // An absolute path ("/", "/Circolari") or a folder name relative to the current folder.
    void changeDir(const QString& path);
    // "/" or "/name/name".
    QString currentDir() const;

    // The entries of the current folder (NLST).
    QList<ListedName> listNames();
    // SIZE in binary type; nullopt when the server refuses it (with 550 or any other
    // reply), which is what it does for a folder.
    std::optional<qint64> size(const QString& name);
    // MDTM, in UTC; invalid when the server does not tell.
    QDateTime modificationTime(const QString& name);

    struct FileFacts {
        qint64 size = 0;
        QDateTime modified; // as modificationTime()
    };
    // SIZE and MDTM in one request; nullopt for a folder, as size() tells.
    std::optional<FileFacts> fileFacts(const QString& name);

    void makeDir(const QString& name);
    void removeDir(const QString& name);
    void rename(const QString& from, const QString& to);
    // Renames a file, replacing a file named to, as moveOnto() does; returns its note.
    [[nodiscard]] QString renameFile(const QString& from, const QString& to);
    void deleteFile(const QString& name);
    // SITE + command + name, e.g. ("CHMOD 757", "bando.pdf").
    void site(const QString& command, const QString& name);

    // Stores a local file as name in the current folder. It goes up under a temporary name
    // beside it and takes the name (replacing a file of that name, as moveOnto() does) only
    // once complete: a failed upload leaves the old file as it was and removes the temporary
    // one. Returns moveOnto()'s note.
    [[nodiscard]] QString upload(const QString& localPath, const QString& name);
    // RETR into localPath. The file appears under that name only once the transfer is
    // complete; an existing file is replaced then, and left untouched by a failure.
    void download(const QString& name, const QString& localPath);

private:
    struct Request;
    struct CurlDeleter {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };

    // Runs a request on the session, logging in again first when the session was lost, and
    // once more after it when the server turned out to be gone before it carried out anything.
    CURLcode run(const Request& request);
    CURLcode perform(const Request& request);
    // A new control connection, logged in; the old one is dropped.
    CURLcode openSession();
    curl_socket_t controlSocket() const;
    FtpError failure(CURLcode code, const QString& failureText) const;
    void check(CURLcode code, const QString& failureText) const;
    CURLcode sendCommands(const QByteArrayList& commands);
    void sendCommands(const QByteArrayList& commands, const QString& failureText);
    // Renames source onto target in the current folder, replacing a file there. When the
    // server refuses to rename onto an existing file, the old one is renamed aside, the new
    // one into place, and the old one deleted; if the new one cannot be put in place the old
    // one is put back, and the FtpError says what the server holds now. Returns a note for
    // the operator, empty unless the old copy could not be deleted (it stays, renamed).
    QString moveOnto(const QByteArray& source, const QByteArray& target,
                     const QString& failureText);
    CURLcode renameWire(const QByteArray& from, const QByteArray& to);
    bool isFile(const QByteArray& wire);
    // Removes what a failed upload left; true when it is gone.
    bool removeLeftover(const QByteArray& wire);
    // The bytes that name an entry of the current folder in a command; throws AppError for
    // a name no command can carry.
    QByteArray wireName(const QString& name) const;
    void applySessionOptions();
    CURL* handle() const;
    // What the last information request learnt.
    qint64 lastSize() const;
    QDateTime lastModificationTime() const;

    QByteArray serverUrl() const;
    QByteArray dirUrl(const QByteArrayList& segments) const;
    QByteArray fileUrl(const QByteArray& wire) const;

    static size_t onReply(char* data, size_t size, size_t count, void* self);

    Timeouts m_timeouts;
    FtpSettings m_settings;
    std::unique_ptr<CURL, CurlDeleter> m_curl;
    QByteArrayList m_dir;                // segments of the current folder below the root, as sent
    QHash<QString, QByteArray> m_listed; // names of the current folder's last listing
    QSet<QString> m_unaddressable;       // of the same listing
    QByteArray m_lastReply;
    bool m_encrypted = false;
    bool m_lost = false;
    // The server answered the request under way with something else than 421 (closing).
    bool m_answered = false;
    char m_errorBuffer[256] = {};
};
