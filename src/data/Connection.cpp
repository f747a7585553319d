/*
 * Wraps one QIBASE connection in a three-state machine and runs statements through run(). select
 * and execute wrap their work in runUnit, whose outermost unit reattaches a detached connection
 * first and repeats the work after recover() when the connection is lost. select also reshapes
 * values by the column kinds that m_kinds reads lazily through readColumns, until setTarget clears
 * them.
 */
#include "Connection.h"

#include "EmbeddedEngine.h"
#include "QibaseDatabase.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

const QString Connection::kLostMessage =
    QStringLiteral("La connessione al database si è interrotta");

// Reports busy on construction and idle on destruction, so every exit path, a throw included, ends
// the wait cursor; without onBusy set it does nothing.
Connection::BusyScope::BusyScope(Connection& c) : m_connection(c) {
    if (c.onBusy)
        c.onBusy(true);
}

Connection::BusyScope::~BusyScope() {
    if (m_connection.onBusy)
        m_connection.onBusy(false);
}

// The Qt connection name is made unique so several Connection objects can register with
// QSqlDatabase; the column reader calls back into this object's readColumns.
Connection::Connection(const QString& name, QObject* parent)
    : QObject(parent), m_name(QibaseDatabase::uniqueConnectionName(name)),
      m_db(QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name)),
      m_kinds([this](const QString& table) { return readColumns(table); }) {}

// m_db is released before removeDatabase, so no handle to the named connection remains when it is
// removed.
Connection::~Connection() {
    closeHandle();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::setTarget(const DatabaseTarget& target) {
    m_target = target;
    m_kinds.clear();
}

void Connection::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Connection::attach() {
    closeHandle();
    openOrThrow(m_db, m_target);
}

void Connection::closeHandle() {
    // An open transaction ends with the handle, so the flag is cleared even when the handle is
    // already closed.
    m_inTransaction = false;
    if (m_db.isOpen())
        m_db.close();
}

void Connection::connect() {
    BusyScope busy(*this);
    attach();
    setState(State::Connected);
}

void Connection::disconnect() {
    closeHandle();
    setState(State::Disconnected);
}

void Connection::goOffline() {
    if (m_state == State::Disconnected)
        return;
    closeHandle();
    setState(State::Detached);
}

void Connection::goOnline() {
    if (m_state == State::Disconnected)
        throw DatabaseError(QStringLiteral("La connessione al database è chiusa."));
    connect();
}

bool Connection::tryReattach() {
    if (m_state == State::Disconnected)
        return false;
    try {
        attach();
    } catch (const DatabaseError&) {
        closeHandle();
        setState(State::Detached);
        return false;
    }
    setState(State::Connected);
    return true;
}

// Works only when Connected with an open handle; a failing query returns false without raising, so
// no recovery is started.
bool Connection::ping() {
    if (m_state != State::Connected || !m_db.isOpen())
        return false;
    QSqlQuery q(m_db);
    const bool ok = q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && q.next();
    q.finish();
    return ok;
}

// A Detached connection attaches here; an attach failure is rethrown as ConnectionLostError, so
// runUnit's recovery loop handles it instead of the caller.
void Connection::ensureAttached() {
    switch (m_state) {
    case State::Connected:
        return;
    case State::Disconnected:
        throw DatabaseError(QStringLiteral("La connessione al database è chiusa."));
    case State::Detached:
        try {
            attach();
        } catch (const DatabaseError& e) {
            throw ConnectionLostError(e.message(), e.sqlCode());
        }
        setState(State::Connected);
    }
}

// Retries attach for as long as onConnectionLost answers true; with no handler or a false answer
// it returns false and the connection stays Detached.
bool Connection::recover() {
    closeHandle();
    setState(State::Detached);
    while (onConnectionLost && onConnectionLost()) {
        try {
            attach();
            setState(State::Connected);
            return true;
        } catch (const DatabaseError&) {
            // Still unreachable: ask again.
        }
    }
    return false;
}

QSqlQuery Connection::run(const QString& sql, const SqlParams& params, bool forwardOnly) {
    QSqlQuery q(m_db);
    q.setForwardOnly(forwardOnly);
    bool ok;
    // Without parameters the SQL runs directly; with them, positional values bind by index and
    // named ones as ':name'.
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql))
            DatabaseError::raise(q.lastError());
        for (int i = 0; i < params.positional.size(); ++i)
            q.bindValue(i, params.positional[i]);
        for (auto it = params.named.cbegin(); it != params.named.cend(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok)
        DatabaseError::raise(q.lastError());
    return q;
}

namespace {

// Repeated texts of a column (codes, municipalities, schools...) share one string, which
// keeps a large result small. A column stops pooling once it shows many distinct values.
class TextPool {
public:
    // Trace: while fewer than 4096 texts are held, a repeat returns the stored copy and a new text
    // is added; the new text that arrives at 4096 sets m_full and is still added, and from then on
    // every value, repeats included, passes through unchanged.
    QVariant shared(QVariant value) {
        if (m_full || value.isNull() || value.typeId() != QMetaType::QString)
            return value;
        const QString text = value.toString();
        const auto it = m_texts.constFind(text);
        if (it != m_texts.cend())
            return QVariant(*it);
        m_full = m_texts.size() >= kLimit;
        m_texts.insert(text);
        return value;
    }

private:
    static constexpr qsizetype kLimit = 4096;
    QSet<QString> m_texts;
    bool m_full = false;
};

// "ROSSI   " becomes "ROSSI"; a text without trailing blanks is returned as it is.
QString withoutTrailingBlanks(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u' ')
        --end;
    return end == s.size() ? s : s.left(end);
}

} // namespace

SqlResult Connection::select(const QString& sql, const SqlParams& params) {
    return runUnit([&] {
        QSqlQuery q = run(sql, params, true);
        SqlResult result;
        result.record = q.record();
        const QVector<ColumnKind> kinds = m_kinds.of(result.record);
        const int columns = int(kinds.size());
        std::vector<TextPool> pools{size_t(columns)};
        while (q.next()) {
            SqlRow row(columns);
            for (int i = 0; i < columns; ++i) {
                QVariant v = q.value(i);
                if (kinds[i] == ColumnKind::FixedText && !v.isNull()) {
                    v = withoutTrailingBlanks(v.toString());
                } else if (kinds[i] == ColumnKind::TextBlob) {
                    // A null text BLOB is replaced by nullOf for the QString type; a non-null one
                    // is decoded from UTF-8.
                    v = v.isNull() ? nullOf(QMetaType::fromType<QString>())
                                   : QVariant(QString::fromUtf8(v.toByteArray()));
                }
                row[i] = pools[size_t(i)].shared(std::move(v));
            }
            result.rows.push_back(std::move(row));
        }
        // next() returns false on an error as well as at the end, so the error is checked after
        // the loop.
        if (q.lastError().isValid())
            DatabaseError::raise(q.lastError());
        q.finish();
        return result;
    });
}

int Connection::execute(const QString& sql, const SqlParams& params) {
    return runUnit([&] {
        QSqlQuery q = run(sql, params, true);
        const int affected = q.numRowsAffected();
        q.finish();
        return affected;
    });
}

void Connection::startTransaction() {
    runUnit([&] {
        if (!m_db.transaction())
            DatabaseError::raise(m_db.lastError());
        m_inTransaction = true;
    });
}

// The flag is cleared before committing, so a failed commit does not leave the connection
// believing a transaction is still open.
void Connection::commit() {
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!m_db.commit())
        DatabaseError::raise(m_db.lastError());
}

void Connection::rollback() {
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_db.rollback(); // a failed rollback leaves nothing to undo
}

ColumnKinds::TableColumns Connection::columns(const QString& table) {
    return runUnit([&] { return m_kinds.table(table); });
}

ColumnKinds::TableColumns Connection::readColumns(const QString& table) {
    // A failure raises like any statement's: a lost connection is then recovered, and
    // nothing half-read is kept.
    QSqlQuery q =
        run(QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                           "F.RDB$CHARACTER_LENGTH, CS.RDB$CHARACTER_SET_NAME "
                           "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                           "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "LEFT JOIN RDB$CHARACTER_SETS CS "
                           "ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                           "WHERE RF.RDB$RELATION_NAME = ?"),
            {table}, true);
    constexpr int kChar = 14, kVarchar = 37, kBlob = 261, kTextSubType = 1;
    ColumnKinds::TableColumns columns;
    while (q.next()) {
        const int type = q.value(1).toInt();
        const bool text = type == kChar || type == kVarchar;
        const ColumnKind kind = type == kChar ? ColumnKind::FixedText
                                : type == kBlob && q.value(2).toInt() == kTextSubType
                                    ? ColumnKind::TextBlob
                                    : ColumnKind::Plain;
        const bool hasCharset = text || kind == ColumnKind::TextBlob;
        // Names and character sets are trimmed of padding; the length is kept only for CHAR and
        // VARCHAR, and the character set only for those and text BLOBs.
        columns.insert(q.value(0).toString().trimmed(),
                       ColumnInfo(kind, text ? q.value(3).toInt() : 0,
                                  hasCharset ? q.value(4).toString().trimmed() : QString()));
    }
    if (q.lastError().isValid())
        DatabaseError::raise(q.lastError());
    q.finish();
    return columns;
}
