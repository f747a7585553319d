/*
 * Converts a DatabaseTarget to and from Firebird's connection text.
 */
#include "DatabaseTarget.h"

QString DatabaseTarget::databaseText() const {
    if (isEmbedded())
        return path;
    return port > 0 ? QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(path)
                    : host + u':' + path;
}

// Example: "srv/3051:/data/a.fdb" gives host srv, port 3051; "C:\a.fdb" (colon at 1) and text
// without a colon stay local paths.
DatabaseTarget DatabaseTarget::fromDatabaseText(const QString& text) {
    DatabaseTarget t;
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 1) {
        t.path = text;
        return t;
    }
    QString host = text.left(colon);
    t.path = text.mid(colon + 1);
    if (const qsizetype slash = host.indexOf(u'/'); slash >= 0) {
        t.port = host.mid(slash + 1).toInt();
        host.truncate(slash);
    }
    t.host = host;
    return t;
}
