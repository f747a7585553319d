#pragma once

#include <QString>

// Where a Firebird database lives and with which account it is opened. An empty host means
// a local file opened with the embedded engine.
struct DatabaseTarget {
    QString host;
    int port = 0; // 0: the server's default port
    QString path;
    QString user;
    QString password;

    bool isEmbedded() const { return host.isEmpty(); }
    // The database text of a connection: "path", "host:path" or "host/port:path".
    QString databaseText() const;
    // Reads "path", "host:path" or "host/port:path". A single letter before the colon is a
    // drive letter of a local path, not a host.
    static DatabaseTarget fromDatabaseText(const QString& text);
};
