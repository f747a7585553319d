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
// keeps the control connection open between them (and logs in again by itself when the
// server dropped an idle one). Passive mode, IPv4, no proxy, binary transfers. TLS is used
// whenever the server offers it (explicit FTPS), with the certificate verified; a server
// that does not offer it is spoken to in plain FTP, unless the settings require TLS.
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

    // Logs in; any earlier session is dropped first.
    void connectTo(const FtpSettings& settings);
    void disconnect();
    bool isConnected() const { return m_curl != nullptr; }
    // True while the control connection runs under TLS.
    bool isEncrypted() const { return isConnected() && m_encrypted; }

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
    void deleteFile(const QString& name);
    // SITE + command + name, e.g. ("CHMOD 757", "bando.pdf").
    void site(const QString& command, const QString& name);

    // Stores a local file as name in the current folder. It goes up under a temporary name
    // beside it and takes the name (replacing a file of that name) only once complete: a
    // failed upload leaves the old file as it was and removes the temporary one.
    void upload(const QString& localPath, const QString& name);
    // RETR into localPath. The file appears under that name only once the transfer is
    // complete; an existing file is replaced then, and left untouched by a failure.
    void download(const QString& name, const QString& localPath);

private:
    struct Request;
    struct CurlDeleter {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };

    CURLcode run(const Request& request);
    // afterword: a sentence added to the message (what was left behind).
    FtpError failure(CURLcode code, const QString& failureText,
                     const QString& afterword = {}) const;
    void check(CURLcode code, const QString& failureText) const;
    CURLcode sendCommands(const QByteArrayList& commands);
    void sendCommands(const QByteArrayList& commands, const QString& failureText);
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
    char m_errorBuffer[256] = {};
};
