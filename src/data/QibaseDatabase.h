#pragma once

#include "DatabaseTarget.h"

#include <QSqlDatabase>
#include <QString>

// An open QIBASE connection with a name of its own, closed and unregistered when the object
// goes. Throws DatabaseError when the database cannot be opened.
class QibaseDatabase {
public:
    explicit QibaseDatabase(const DatabaseTarget& target);
    ~QibaseDatabase();
    QibaseDatabase(const QibaseDatabase&) = delete;
    QibaseDatabase& operator=(const QibaseDatabase&) = delete;

    QSqlDatabase& handle() { return m_db; }

    // A new name for a QSqlDatabase connection, unique within the process.
    static QString uniqueConnectionName(const QString& prefix);

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Opens db (already configured) and throws DatabaseError with an Italian message on failure.
void openOrThrow(QSqlDatabase& db, const DatabaseTarget& target);
