#pragma once

#include "FtpSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <curl/curl.h>
#include <memory>
#include <optional>

// One FTP session over libcurl. The same easy handle serves every command, so libcurl
// keeps the control connection open between them (and logs in again by itself when the
// server dropped an idle one). Passive mode, IPv4, no proxy, binary transfers. TLS is used
// whenever the server offers it (explicit FTPS), with the certificate verified; a server
// that does not offer it is spoken to in plain FTP.
//
// Folder names are kept on the client side: every command names its folder with an
// absolute path in the URL, and libcurl sends only the CWDs needed to get there.
// Every failure throws FtpError with an Italian message; a name holding a line break is
// refused with AppError before anything is sent.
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

    // An absolute path ("/", "/Circolari") or a folder name relative to the current folder.
    void changeDir(const QString& path);
    // "/" or "/name/name".
    QString currentDir() const;

    // Names of the entries of the current folder (NLST).
    QStringList listNames();
    // SIZE in binary type; nullopt when the server refuses it, which is what it does for a
    // folder.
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
    // SITE + command, e.g. "CHMOD 757 name".
    void site(const QString& command);

    // STOR of a local file under name in the current folder.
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
    void check(CURLcode code, const QString& failureText) const;
    void sendCommands(const QStringList& commands, const QString& failureText);
    void applySessionOptions();
    CURL* handle() const;
    // What the last information request learnt.
    qint64 lastSize() const;
    QDateTime lastModificationTime() const;

    QByteArray serverUrl() const;
    QByteArray dirUrl(const QStringList& segments) const;
    QByteArray fileUrl(const QString& name) const;

    static size_t onReply(char* data, size_t size, size_t count, void* self);

    Timeouts m_timeouts;
    FtpSettings m_settings;
    std::unique_ptr<CURL, CurlDeleter> m_curl;
    QStringList m_dir; // segments of the current folder below the root
    QByteArray m_lastReply;
    char m_errorBuffer[256] = {};
};
