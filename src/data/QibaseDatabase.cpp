/*
 * Registers a QIBASE connection under a process-unique name, opens it, and unregisters it both
 * when opening fails and on destruction. openOrThrow prepares the embedded engine's lock folder
 * only for an embedded target, then sets the name, user and password before opening.
 */
#include "QibaseDatabase.h"

#include "DatabaseError.h"
#include "EmbeddedEngine.h"

#include <QAtomicInteger>
#include <QSqlError>

QString QibaseDatabase::uniqueConnectionName(const QString& prefix) {
    // Atomic so connections made on different threads get different names; e.g. prefix zelvano-db
    // gives zelvano-db-1, then zelvano-db-2.
    static QAtomicInteger<int> counter;
    return QStringLiteral("%1-%2").arg(prefix).arg(++counter);
}

void openOrThrow(QSqlDatabase& db, const DatabaseTarget& target) {
    if (target.isEmbedded())
        prepareEmbeddedEngine();
    db.setDatabaseName(target.databaseText());
    db.setUserName(target.user);
    db.setPassword(target.password);
    if (!db.open()) {
        throw DatabaseError(QStringLiteral("Impossibile aprire il database \"%1\": %2")
                                .arg(target.databaseText(), db.lastError().text()),
                            db.lastError().nativeErrorCode().toInt());
    }
}

QibaseDatabase::QibaseDatabase(const DatabaseTarget& target)
    : m_name(uniqueConnectionName(QStringLiteral("zelvano-db"))),
      m_db(QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name)) {
    try {
        openOrThrow(m_db, target);
    } catch (...) {
        // removeDatabase expects no QSqlDatabase still referring to the connection, so the member
        // handle is released first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

QibaseDatabase::~QibaseDatabase() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
