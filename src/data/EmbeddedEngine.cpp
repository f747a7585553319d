/*
 * Points the embedded engine's lock folder at a private runtime directory when /tmp/firebird
 * exists but this process cannot write into and enter it as a directory; a FIREBIRD_LOCK already
 * set is left as it is.
 */
#include "EmbeddedEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

void prepareEmbeddedEngine() {
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString shared = QStringLiteral("/tmp/firebird");
    const QFileInfo info(shared);
    // A missing /tmp/firebird counts as usable, so the variable is set only for an existing entry
    // that is not a usable directory.
    const bool usable = !info.exists() || (info.isDir() && access("/tmp/firebird", W_OK | X_OK) == 0);
    if (usable)
        return;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                        QStringLiteral("/zelvano-firebird");
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}
