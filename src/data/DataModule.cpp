/*
 * Builds the program's data module: each table's Dataset gets its base query and then its event
 * rules (hooks), so windows get confirmations, generated keys, default values, replaced error
 * messages and conflict questions without coding them. Saves go through save(), which holds the
 * current row's change in the dataset's log and writes it in one transaction of Conn through
 * applyHeldChanges; a row conflict rolls that back, lets the dataset ask and rebuild the change,
 * and runs it again. The members' insert shares m_placeholderMemberId between beforeInsert and
 * afterInsert, and the answers' share P reads pollVotesTotalText. The municipalities database has
 * its own connection, attached anew by each OpenConnToComuni.
 */
#include "DataModule.h"

#include "ConflictQuestions.h"
#include "DatabaseError.h"
#include "common/Clock.h"
#include "common/Prompter.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {

// Replaces the database's text when ISC's onError sees a unique key violation; the new
// DatabaseError keeps the same SQL code.
const char* const kUniqueCredentials =
    "Attenzione: i campi Nome utente e Password devono essere univoci.";
// Used the same way by UTN's onError for a duplicate user name and password pair.
const char* const kDuplicateUser =
    "Attenzione: esiste già un utente con questo nome utente e questa password.";
// Passed as the consequence of the ConnectionAbandonedError that save rethrows when the operator
// gives up on a lost connection.
const char* const kNotSaved =
    "Le modifiche non sono state salvate: il record mostra di nuovo i dati del database.";

} // namespace

// Each Dataset gets its connection, its name (the key used by baseSql), the table it writes and
// its key columns, by which refresh finds the current and selected rows again; COMUNI alone runs
// on ConnComuni.
DataModule::DataModule(Prompter& prompter, QObject* parent)
    : QObject(parent), Conn(QStringLiteral("Conn")), ConnComuni(QStringLiteral("ConnComuni")),
      ISC(Conn, "ISC", "ISC", {"ID"}), SCU(Conn, "SCU", "SCU", {"ID"}),
      CLA(Conn, "CLA", "CLA", {"SIDI"}), UTN(Conn, "UTN", "UTN", {"USN", "PSW"}),
      MSG(Conn, "MSG", "MSG", {"ID"}), LISTEDES(Conn, "LISTEDES", "LISTEDES", {"DATA"}),
      POLL(Conn, "POLL", "POLL", {"ID"}), POLLRIS(Conn, "POLLRIS", "POLLRIS", {"ID_RIS"}),
      POLLUSER(Conn, "POLLUSER", "POLLUSER", {"ID_USER", "ID_POLL"}),
      POLLLOG(Conn, "POLLLOG", "POLLLOG", {"ID_LOG"}),
      // A voter gives one row per answer: the whole triple names a vote.
      POLLVOTI(Conn, "POLLVOTI", "POLLVOTI", {"ID_ISC", "ID_POLL", "ID_RIS"}),
      QUA(Conn, "QUA", "QUALIFICA", {"DES"}), COMUNI(ConnComuni, "COMUNI", "COM", {"CODCOM"}),
      GEN(Conn, "GEN"), FQ(Conn, "FQ"), m_prompter(prompter) {
    // Only the query text is set here; nothing is fetched until a dataset is opened. GEN and FQ
    // are left out because baseSql has no query for them.
    for (Dataset* ds : {&ISC, &SCU, &CLA, &UTN, &MSG, &LISTEDES, &POLL, &POLLRIS, &POLLUSER,
                        &POLLLOG, &POLLVOTI, &QUA, &COMUNI})
        ds->setSql(baseSql(*ds));
    // Each bind assigns std::function hooks; assigning a hook again replaces the earlier one
    // rather than adding to it.
    bindMemberRules();
    bindUserRules();
    bindSchoolAndClassRules();
    bindListRules();
    bindPollRules();
    bindConflictRules();
}

DataModule::~DataModule() = default;

// Looks the query up by the dataset's name; a name not in the table, such as GEN or FQ, yields an
// empty QString from value().
QString DataModule::baseSql(const Dataset& dataset) {
    static const QHash<QString, QString> base = {
        {"ISC", "SELECT * FROM ISC ORDER BY COGN, NOME"},
        {"SCU", "SELECT * FROM SCU"},
        {"CLA", "SELECT * FROM CLA ORDER BY SIDI, GRA"},
        {"UTN", "SELECT * FROM UTN"},
        {"MSG", "SELECT * FROM MSG"},
        {"LISTEDES", "SELECT * FROM LISTEDES ORDER BY DATA"},
        {"POLL", "SELECT * FROM POLL ORDER BY TIT"},
        {"POLLRIS", "SELECT * FROM POLLRIS ORDER BY NUM"},
        {"POLLVOTI", "SELECT * FROM POLLVOTI ORDER BY ID_ISC, ID_POLL"},
        {"POLLUSER", "SELECT * FROM POLLUSER ORDER BY DATA DESC"},
        {"POLLLOG", "SELECT * FROM POLLLOG ORDER BY DATA DESC"},
        {"QUA", "SELECT * FROM QUALIFICA"},
        {"COMUNI", "SELECT * FROM COM ORDER BY COMUNE"}};
    return base.value(dataset.name());
}

// Reopens on the base query, which also drops any other SQL or row restriction set by an earlier
// open.
void DataModule::openBase(Dataset& dataset) {
    dataset.open(baseSql(dataset));
}

// The change lives in the dataset's log only between setCachedUpdates(true) and the final
// setCachedUpdates(false); every exit path leaves cached-updates mode again.
void DataModule::save(Dataset& dataset) {
    if (!dataset.isEditing() && dataset.currentPosition() < 0)
        return; // no row shown, nothing typed
    // In cached mode post() only records the change, so nothing reaches the database before
    // applyHeldChanges opens its transaction.
    dataset.setCachedUpdates(true);
    try {
        // edit() does nothing when a row is already being edited or inserted, so post() records
        // what was typed; on a row not being edited it records the row as a Modified change
        // holding what was read.
        dataset.edit();
        dataset.post();
        applyHeldChanges(dataset);
        // Clearing the log first matters: setCachedUpdates(false) with changes still held would
        // revert them through cancelUpdates.
        dataset.commitUpdates();
    } catch (const ConnectionAbandonedError& abandoned) {
        // With the change still in the log, leaving cached mode reverts it through cancelUpdates,
        // which puts back the values read.
        dataset.setCachedUpdates(false); // the row as it is in the database
        // Rethrown as a new ConnectionAbandonedError with the same message plus the "not saved"
        // consequence.
        throw ConnectionAbandonedError(abandoned.message(), QString::fromUtf8(kNotSaved));
    } catch (...) {
        // Refused by the database: what was typed stays in the edit buffer (unless a rule
        // of the dataset has already put the row back).
        dataset.takeBackCurrentChange();
        // takeBackCurrentChange has already removed the change from the log, so this only leaves
        // cached mode and nothing is reverted a second time.
        dataset.setCachedUpdates(false);
        // A bare throw rethrows the exception as caught, OperationAborted included.
        throw;
    }
    // The log is empty after commitUpdates, so this only leaves cached-updates mode.
    dataset.setCachedUpdates(false);
}

// Loops until one transaction runs through. Each RowConflictError ends that run; resolveConflict
// either rebuilds the held change and the loop tries again, or throws (OperationAborted, or the
// conflict itself) and ends the loop. Any other exception passes straight out.
void DataModule::applyHeldChanges(Dataset& dataset) {
    for (;;) {
        try {
            // A lost connection retries this whole transaction with the same held changes.
            Conn.runInTransaction([&] { dataset.applyUpdates(); });
            return;
        } catch (const RowConflictError& conflict) {
            // Rolled back; no question is asked while a transaction is open.
            dataset.resolveConflict(conflict);
        }
    }
}

// A failure anywhere below leaves COMUNI closed rather than showing the rows of the previous
// municipalities database.
void DataModule::OpenConnToComuni(const DatabaseTarget& comuni) {
    ConnComuni.disconnect(); // closes COMUNI as well
    ConnComuni.setTarget(comuni);
    // The engine's own text for a missing file is long and in English: say plainly which
    // file is missing.
    if (comuni.isEmbedded() && !QFileInfo::exists(comuni.path)) {
        throw DatabaseError(
            QStringLiteral("Manca il file del database dei comuni \"%1\".").arg(comuni.path));
    }
    // connect() may throw; COMUNI was closed by the disconnect above and stays closed.
    ConnComuni.connect();
    openBase(COMUNI);
}

// Firebird's GEN_ID(g, 1) advances the generator and returns the new value, so each call uses up
// one number, even for an insert that is later cancelled.
void DataModule::openGenerator(const QString& generator) {
    GEN.open(QStringLiteral("SELECT GEN_ID(%1, 1) AS ID FROM RDB$DATABASE").arg(generator));
}

// The datasets on Conn close through their stateChanged handler when it disconnects; COMUNI runs
// on ConnComuni and is not touched here.
void DataModule::disconnectAll() {
    Conn.disconnect();
    Conn.setTarget({});
}

// Builds a beforeDelete hook: the operator's yes (true) lets deleteRow go on, no stops it.
std::function<bool()> DataModule::confirmation(const QString& caption, const QString& text) {
    return [this, caption, text] { return m_prompter.question(caption, text); };
}

// beforeInsert reads the next generator value before the row exists; afterInsert, on the new row
// in Insert state, puts it into the key column and then runs fill. The captured reference is to a
// member dataset, so it lives as long as this module.
void DataModule::bindGeneratedKey(Dataset& dataset, const QString& generator,
                                  const QString& column, std::function<void()> fill) {
    dataset.hooks.beforeInsert = [this, generator] { openGenerator(generator); };
    dataset.hooks.afterInsert = [this, &dataset, column, fill = std::move(fill)] {
        dataset.setValue(column, GEN.value(QStringLiteral("ID")));
        if (fill)
            fill();
    };
}

void DataModule::bindMemberRules() {
    // A provisional member is one whose surname and name still hold the constant texts written by
    // the card's insert command.
    ISC.hooks.beforeInsert = [this] {
        // A provisional member not yet completed blocks the generator: the insert command
        // then warns and moves to it.
        FQ.open(QStringLiteral("SELECT * FROM ISC WHERE COGN='COGNOME' and NOME='NOME' "));
        // The first matching row is used when several exist. When there is none the ID stays null
        // and the generator is opened.
        m_placeholderMemberId = FQ.isEmpty() ? QVariant() : FQ.value(QStringLiteral("ID"));
        if (m_placeholderMemberId.isNull())
            openGenerator(QStringLiteral("GEN_ID_ISC"));
    };
    ISC.hooks.afterInsert = [this] {
        // With no provisional member, ID takes the generator value; when one was found the
        // generator was never opened, so ID is left null.
        ISC.setValue(QStringLiteral("ID"), m_placeholderMemberId.isNull()
                                               ? GEN.value(QStringLiteral("ID"))
                                               : QVariant());
        // Before setHomeProvince is called m_homeProvince is a null QString, which normalized()
        // turns into a null of the column's type.
        ISC.setValue(QStringLiteral("PROV"), m_homeProvince);
    };
    // Runs inside the save transaction, on the current row, which is the row being saved. post()
    // in cached mode leaves an existing log entry for that row as it is, so the stamp just rides
    // along in the held values.
    ISC.hooks.beforeApplyUpdates = [this] {
        ISC.edit();
        ISC.setValue(QStringLiteral("MODDATA2"), Clock::today());
        ISC.post();
    };
    ISC.hooks.beforeDelete = confirmation(QStringLiteral("Zelva: conferma eliminazione iscritto"),
                                          QStringLiteral("Eliminare l'iscritto selezionato?"));
    ISC.hooks.afterDelete = [this] {
        ISC.next();
        ISC.selection().clear();
    };
    // Reached through handleError only for refusals. It first drops the edit and all held changes
    // so the row shows its stored values; a unique key violation then leaves as the message above,
    // and any other error is rethrown unchanged by the caller.
    ISC.hooks.onError = [this](const DatabaseError& error) {
        ISC.cancelPendingChanges();
        if (error.isUniqueKeyViolation())
            throw DatabaseError(QString::fromUtf8(kUniqueCredentials), error.sqlCode());
    };
}

void DataModule::bindUserRules() {
    UTN.hooks.beforeDelete = confirmation(QStringLiteral("Zelva: conferma eliminazione utente"),
                                          QStringLiteral("Eliminare l'utente selezionato?"));
    // post() calls this only for a refusal. Returning true makes post() cancel the edit and throw
    // OperationAborted, so the operator sees only this message.
    UTN.hooks.onPostError = [this](const DatabaseError& error) {
        if (!error.isMissingValue())
            return false; // shown as it is, with what was typed kept
        m_prompter.error(
            QStringLiteral("Zelva: verifica campi obbligatori"),
            QStringLiteral("Per poter salvare devi prima completare tutti i tre campi obbligatori."));
        return true;
    };
    // No revert here, unlike the members' rule: in save() takeBackCurrentChange then puts the
    // typed values back into the edit buffer.
    UTN.hooks.onError = [](const DatabaseError& error) {
        if (error.isUniqueKeyViolation())
            throw DatabaseError(QString::fromUtf8(kDuplicateUser), error.sqlCode());
    };
}

// A new school gets its ID from GEN_SCU and has no other defaults.
void DataModule::bindSchoolAndClassRules() {
    bindGeneratedKey(SCU, QStringLiteral("GEN_SCU"), QStringLiteral("ID"));
    SCU.hooks.beforeDelete = confirmation(QStringLiteral("Zelva: conferma eliminazione scuola"),
                                          QStringLiteral("Eliminare la scuola selezionata?"));
    SCU.hooks.afterDelete = [this] { SCU.selection().clear(); };

    // One std::function, copied into both CLA and QUA, so both datasets ask the same question.
    const auto confirmClass =
        confirmation(QStringLiteral("Zelva: conferma eliminazione classe di concorso"),
                     QStringLiteral("Eliminare la classe di concorso selezionata?"));
    for (Dataset* ds : {&CLA, &QUA}) {
        ds->hooks.beforeDelete = confirmClass;
        ds->hooks.afterDelete = [this] { CLA.selection().clear(); };
    }
}

void DataModule::bindListRules() {
    // The new row is stamped with the current time in DATA, its key column, and posted at once, so
    // it is stored (or held, in cached mode) without any typing.
    LISTEDES.hooks.afterInsert = [this] {
        LISTEDES.setValue(QStringLiteral("DATA"), Clock::now());
        LISTEDES.post();
    };
    LISTEDES.hooks.beforeDelete =
        confirmation(QStringLiteral("Zelva: conferma eliminazione descrizione liste"),
                     QStringLiteral("Eliminare la descrizione delle liste selezionata?"));
}

void DataModule::bindPollRules() {
    // A new poll starts with a zero vote total and NUM 1.
    bindGeneratedKey(POLL, QStringLiteral("GEN_POLL"), QStringLiteral("ID"), [this] {
        POLL.setValue(QStringLiteral("TOTVOTI"), 0);
        POLL.setValue(QStringLiteral("NUM"), 1);
    });
    POLL.hooks.beforeDelete = [this] {
        if (POLL.isEmpty())
            return true;
        return m_prompter.question(
            QStringLiteral("Zelva: conferma cancellazione sondaggio"),
            QStringLiteral("Eliminare il sondaggio selezionato?\n\r\n\rN.B. Eliminando il "
                           "sondaggio selezionato saranno cancellati anche tutti i dati ad "
                           "esso collegati (risposte e voti ottenuti, votanti e sondaggi "
                           "visionati.)"));
    };
    // deleteRow calls this only outside cached-updates mode, inside the same transaction as the
    // poll row's delete, so a failure rolls back the dependents as well. The table names are fixed
    // literals and the poll ID travels as a bound parameter.
    POLL.hooks.deleteDependents = [this] {
        const QVariant id = POLL.value(QStringLiteral("ID"));
        for (const char* table : {"POLLRIS", "POLLUSER", "POLLLOG", "POLLVOTI"})
            FQ.execSql(QStringLiteral("DELETE FROM %1 WHERE ID_POLL = ?").arg(table), {id});
    };
    // The dependent datasets are re-read so that rows just deleted in the database leave them;
    // refresh does nothing for a closed dataset.
    POLL.hooks.afterDelete = [this] {
        for (Dataset* ds : {&POLLRIS, &POLLUSER, &POLLLOG})
            ds->refresh();
    };

    // A new answer takes its key from GEN_POLLRIS and is linked to the poll currently shown in
    // POLL, with no votes.
    bindGeneratedKey(POLLRIS, QStringLiteral("GEN_POLLRIS"), QStringLiteral("ID_RIS"), [this] {
        POLLRIS.setValue(QStringLiteral("ID_POLL"), POLL.value(QStringLiteral("ID")));
        POLLRIS.setValue(QStringLiteral("VOTI"), 0);
    });
    // The votes of a deleted answer leave the poll's total and shares; the portal's vote rows
    // that name it are kept. The question says so, with their number.
    POLLRIS.hooks.beforeDelete = [this] {
        QString text = QStringLiteral("Eliminare la risposta selezionata?");
        // Example: VOTI 1 adds "1 voto", VOTI 5 adds "5 voti"; zero or null votes leave the plain
        // question.
        const qint64 votes = POLLRIS.value(QStringLiteral("VOTI")).toLongLong();
        if (votes > 0) {
            text += QStringLiteral("\n\nLa risposta ha ricevuto %1. Eliminandola, i suoi voti non "
                                   "saranno più contati nel totale e nelle percentuali del "
                                   "sondaggio; i singoli voti registrati dal portale restano "
                                   "nella tabella dei dati registrati (scheda \"3. Risposte e "
                                   "grado scol.\").")
                        .arg(votes == 1 ? QStringLiteral("1 voto")
                                        : QStringLiteral("%1 voti").arg(votes));
        }
        return m_prompter.question(QStringLiteral("Zelva: conferma cancellazione risposta"), text);
    };
    // Returning false skips refresh, which would otherwise post the answer being typed through
    // checkBrowseMode.
    POLLRIS.hooks.beforeRefresh = [this] { return !POLLRIS.isEditing(); };
    // The definition is added before any open; load keeps calculated fields after the stored
    // columns on every open.
    POLLRIS.addCalculatedField(QStringLiteral("P"), QMetaType::fromType<QString>(),
                               [this](const Dataset&, RowId row) { return pollShare(row); });

    // refresh restores the selection by key before afterRefresh runs, so for these datasets the
    // selection is cleared after every refresh anyway.
    for (Dataset* ds : {&POLL, &POLLRIS, &POLLUSER, &POLLLOG, &POLLVOTI})
        ds->hooks.afterRefresh = [ds] { ds->selection().clear(); };
}

void DataModule::bindConflictRules() {
    // The change stamp is the program's own: the latest save's day simply wins.
    ISC.setUnguardedColumns({QStringLiteral("MODDATA2")});
    // COMUNI is the only dataset without these hooks.
    for (Dataset* ds : {&ISC, &SCU, &CLA, &UTN, &MSG, &LISTEDES, &POLL, &POLLRIS, &POLLUSER,
                        &POLLLOG, &POLLVOTI, &QUA}) {
        // An empty optional from the question makes resolveConflict throw OperationAborted,
        // leaving the change unsaved.
        ds->hooks.onConflict = [this, ds](const RowConflictError& conflict) {
            return ConflictQuestions::askWhichToKeep(m_prompter, *ds, conflict);
        };
        ds->hooks.onRowGone = [this, ds](const RowConflictError& gone) {
            ConflictQuestions::tellRowGone(m_prompter, *ds, gone);
        };
    }
}

// Example: a total text of "200" and VOTI 50 give 25 formatted with two decimals in the current
// locale. An unset callback, unreadable text, or a total of zero or less gives an empty string.
QVariant DataModule::pollShare(RowId row) const {
    bool ok = false;
    const double total =
        pollVotesTotalText ? QLocale().toDouble(pollVotesTotalText().trimmed(), &ok) : 0.0;
    if (!ok || total <= 0)
        return QString();
    // rowValue reads the edit buffer when this row is being edited, so the share follows what is
    // typed.
    const int votes = POLLRIS.rowValue(row, POLLRIS.fieldIndex(QStringLiteral("VOTI"))).toInt();
    return QLocale().toString(votes / total * 100.0, 'f', 2);
}
