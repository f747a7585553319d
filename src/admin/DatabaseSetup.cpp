/*
 * Creates the main and municipalities databases from SQL scripts and a CSV read through Qt
 * resources, and adds program users. The resources are registered once, on the first read. The
 * municipality rows are parsed fully before the database is created, so a malformed file throws
 * before any database is made.
 */
#include "DatabaseSetup.h"

#include "ComuniCsv.h"
#include "common/AppError.h"
#include "data/DatabaseCreator.h"
#include "data/DatabaseError.h"
#include "data/QibaseDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// The resources of a static library must be registered by hand.
static void registerAdminResources() {
    Q_INIT_RESOURCE(admin);
}

namespace {

// Empty text becomes a typed null QString, so the column gets NULL rather than an empty string.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QVariant dateOrNull(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));
}

void insertComuni(QSqlDatabase& db, const QVector<ComuneRow>& rows) {
    // Every row goes in under one transaction with the statement prepared once. The first failing
    // row rolls everything back, so no partly filled table is committed.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO COM (COMUNE, CODCOM, PROV, CAP, PRETEL, NAZIONE, "
                             "ATTIVO, DATA_INIZIO, DATA_FINE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const ComuneRow& r : rows) {
        // codcom is bound as given, without the null mapping; the parser has already required 4
        // characters.
        const QVariant values[] = {textOrNull(r.comune),  r.codcom,
                                   textOrNull(r.prov),    textOrNull(r.cap),
                                   textOrNull(r.pretel),  textOrNull(r.nazione),
                                   textOrNull(r.attivo),  dateOrNull(r.dataInizio),
                                   dateOrNull(r.dataFine)};
        for (int i = 0; i < 9; ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            db.rollback();
            throw DatabaseError(QStringLiteral("Errore nel caricamento del comune %1: %2")
                                    .arg(r.codcom, q.lastError().text()));
        }
    }
    db.commit();
}

} // namespace

namespace DatabaseSetup {

QByteArray readResource(const QString& path) {
    // The static's initializer runs the registration once, on the first call, before any resource
    // path is opened.
    static const bool registered = (registerAdminResources(), true);
    Q_UNUSED(registered);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Impossibile leggere \"%1\".").arg(path));
    return f.readAll();
}

void createMainDatabase(const DatabaseTarget& target, Writes writes) {
    // The main database uses WIN1252, while the municipalities database uses UTF8.
    DatabaseCreator::createWithScript(target, QStringLiteral("WIN1252"),
                                      QString::fromUtf8(readResource(":/db/schema.sql")));
    // Forced writes are switched off only after creation and only on request.
    if (writes == Writes::Asynchronous)
        DatabaseCreator::setForcedWrites(target, false);
}

int createComuniDatabase(const DatabaseTarget& target, const QString& csvPath) {
    const QVector<ComuneRow> rows = parseComuniCsv(
        readResource(csvPath.isEmpty() ? QStringLiteral(":/db/comuni.csv") : csvPath));
    DatabaseCreator::createWithScript(target, QStringLiteral("UTF8"),
                                      QString::fromUtf8(readResource(":/db/comuni_schema.sql")));
    QibaseDatabase db(target);
    insertComuni(db.handle(), rows);
    return rows.size();
}

void addUser(QSqlDatabase& db, const QString& usn, const QString& psw, const QString& level) {
    // The level must be A or C, and both names must have 1 to 8 characters; "operatore" (9) is
    // refused. These checks run before any query.
    if (level != QLatin1String("A") && level != QLatin1String("C"))
        throw AppError(QStringLiteral("Il livello deve essere \"A\" o \"C\"."));
    if (usn.isEmpty() || psw.isEmpty() || usn.size() > 8 || psw.size() > 8) {
        throw AppError(QStringLiteral("Nome utente e password devono avere da 1 a 8 caratteri."));
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES (?, ?, ?)"));
    q.addBindValue(usn);
    q.addBindValue(psw);
    q.addBindValue(level);
    if (!q.exec()) {
        // The driver's native error code goes along as an int with the message.
        throw DatabaseError(
            QStringLiteral("Impossibile aggiungere l'utente: %1").arg(q.lastError().text()),
            q.lastError().nativeErrorCode().toInt());
    }
}

} // namespace DatabaseSetup
