/*
 * Creates and prepares Firebird databases: the client API of ibase.h creates the file and sets
 * database parameters, while Qt SQL runs the schema script. createWithScript runs createEmpty,
 * opens the new database through QibaseDatabase and runs the script's statements in order,
 * stopping at the first that fails. Every failure becomes a DatabaseError carrying the server's
 * text and its SQLCODE.
 */
#include "DatabaseCreator.h"

#include "DatabaseError.h"
#include "QibaseDatabase.h"
#include "SqlScript.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>

#include <string>

namespace {

// fb_interpret writes one message per call and moves the vector pointer past it; the loop collects
// messages until it returns 0 and joins them with " - ".
QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS* vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        parts << QString::fromUtf8(buffer);
    return parts.join(QLatin1String(" - "));
}

// Doubles each single quote and wraps the text in quotes, so it's becomes 'it''s'.
QString quoted(const QString& text) {
    QString q = text;
    q.replace(u'\'', QLatin1String("''"));
    return u'\'' + q + u'\'';
}

// Each database parameter item is written as its tag, one length byte and then the value's UTF-8
// bytes.
void appendDpbText(std::string& dpb, char tag, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    dpb += tag;
    dpb += static_cast<char>(bytes.size());
    dpb.append(bytes.constData(), bytes.size());
}

} // namespace

namespace DatabaseCreator {

void setForcedWrites(const DatabaseTarget& target, bool on) {
    // A parameter block must begin with its version byte.
    std::string dpb(1, isc_dpb_version1);
    appendDpbText(dpb, isc_dpb_user_name, target.user);
    appendDpbText(dpb, isc_dpb_password, target.password);
    // The forced-writes item: tag, a length of 1 and a single value byte, 1 for on and 0 for off.
    dpb += {char(isc_dpb_force_write), 1, char(on ? 1 : 0)};
    const QByteArray name = target.databaseText().toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    // Attaching with this block applies the setting; the attachment is detached right afterwards.
    if (isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.data())) {
        throw DatabaseError(QStringLiteral("Impossibile modificare il database \"%1\": %2")
                                .arg(target.databaseText(), statusText(status)),
                            isc_sqlcode(status));
    }
    isc_detach_database(status, &db);
}

// CREATE DATABASE run by isc_dsql_execute_immediate with a zero handle also attaches the new
// database to db, which is detached at the end.
void createEmpty(const DatabaseTarget& target, const QString& charset) {
    // CREATE DATABASE cannot take parameters; the values are quoted as SQL literals.
    const QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
                                       "DEFAULT CHARACTER SET %4")
                            .arg(quoted(target.databaseText()), quoted(target.user),
                                 quoted(target.password), charset);
    const QByteArray utf8 = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // The statement runs in SQL dialect 3.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, utf8.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        throw DatabaseError(QStringLiteral("Impossibile creare il database \"%1\": %2")
                                .arg(target.databaseText(), statusText(status)),
                            isc_sqlcode(status));
    }
    isc_detach_database(status, &db);
}

// Each statement gets its own query; those before a failing one stay in the database. The error
// message shows only the first 80 characters of the statement.
void runScript(QSqlDatabase& db, const QString& script) {
    for (const QString& statement : splitSqlScript(script)) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            throw DatabaseError(QStringLiteral("Errore nell'istruzione \"%1\": %2")
                                    .arg(statement.left(80), q.lastError().text()),
                                q.lastError().nativeErrorCode().toInt());
        }
    }
}

void createWithScript(const DatabaseTarget& target, const QString& charset, const QString& script) {
    createEmpty(target, charset);
    // Opens the database just created, with the same account and target.
    QibaseDatabase db(target);
    runScript(db.handle(), script);
}

} // namespace DatabaseCreator
