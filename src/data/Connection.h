#pragma once

#include "ColumnKinds.h"
#include "DatabaseError.h"
#include "DatabaseTarget.h"
#include "PreparedStatement.h"
#include "SqlTypes.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <functional>

// One attachment to a Firebird database through QIBASE, with the recovery rule of a lost
// connection: every statement runs inside a unit of work; when the server turns out to be
// gone, the connection asks onConnectionLost whether to retry. Retry attaches again and runs
// the whole unit once more (so a transaction is never half-replayed); giving up leaves the
// connection detached and fails the unit with ConnectionAbandonedError ("La connessione al
// database si è interrotta"). Statements are prepared for each execution, so nothing made
// before a reconnection is reused after it.
class Connection : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connected, Detached };

    static const QString kLostMessage; // "La connessione al database si è interrotta"

    explicit Connection(const QString& name, QObject* parent = nullptr);
    ~Connection() override;

    void setTarget(const DatabaseTarget& target);
    const DatabaseTarget& target() const { return m_target; }

    // Attaches to the target; throws DatabaseError.
    void connect();
    // Detaches and forgets the attachment: datasets on this connection close.
    void disconnect();
    // Detaches while datasets keep their rows; the next statement or goOnline attaches again.
    void goOffline();
    void goOnline();
    // Attaches anew after a loss without asking anything: true when the server answers, false
    // (and detached) when it still cannot be reached or the connection was closed.
    bool tryReattach();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    // True when the attachment answers a trivial query; never asks about recovery.
    bool ping();

    SqlResult select(const QString& sql, const SqlParams& params = {});
    // Runs a statement that returns no rows; returns the number of rows it affected.
    int execute(const QString& sql, const SqlParams& params = {});

    // The columns of a table with their sizes and character sets, as the database declares
    // them (read once per table and connection).
    ColumnKinds::TableColumns columns(const QString& table);

    // A statement to run many times inside the caller's unit of work (see PreparedStatement).
    PreparedStatement prepare(const QString& sql) { return PreparedStatement(m_db, sql); }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Runs work as one unit with the lost-connection rule above. Units nest: only the
    // outermost one recovers.
    template <typename Work> auto runUnit(Work&& work) -> decltype(work());
    // Runs work in one transaction, as one unit: committed when it ends, rolled back when it
    // throws. Inside a transaction already open, work simply joins it.
    template <typename Work> void runInTransaction(Work&& work);

    // True while a unit runs again after a lost connection. Its first run may have reached
    // the database all the same (a commit whose answer was lost on the way), so a write that
    // now finds its work already done must not take it for someone else's.
    bool isRepeatingUnit() const { return m_repeating; }

    // Asked when the server is found gone; true means "attach again and retry".
    std::function<bool()> onConnectionLost;
    // Told when database work starts and ends (the wait cursor).
    std::function<void(bool busy)> onBusy;

signals:
    void stateChanged(Connection::State state);

private:
    void attach();
    void closeHandle();
    void setState(State state);
    bool recover();
    void ensureAttached();
    QSqlQuery run(const QString& sql, const SqlParams& params, bool forwardOnly);
    ColumnKinds::TableColumns readColumns(const QString& table);

    struct UnitDepth {
        explicit UnitDepth(int& depth) : m_depth(depth) { ++m_depth; }
        ~UnitDepth() { --m_depth; }
        int& m_depth;
    };
    struct RepeatScope {
        explicit RepeatScope(bool& repeating) : m_repeating(repeating) {}
        ~RepeatScope() { m_repeating = false; }
        bool& m_repeating;
    };
    struct BusyScope {
        explicit BusyScope(Connection& c);
        ~BusyScope();
        Connection& m_connection;
    };

    QString m_name;
    QSqlDatabase m_db;
    DatabaseTarget m_target;
    State m_state = State::Disconnected;
    bool m_inTransaction = false;
    int m_unitDepth = 0;
    bool m_repeating = false;
    ColumnKinds m_kinds;
};

template <typename Work> auto Connection::runUnit(Work&& work) -> decltype(work()) {
    if (m_unitDepth > 0)
        return work();
    UnitDepth depth(m_unitDepth);
    BusyScope busy(*this);
    RepeatScope repeat(m_repeating);
    for (;;) {
        try {
            ensureAttached();
            return work();
        } catch (const ConnectionLostError& lost) {
            if (!recover())
                throw ConnectionAbandonedError(kLostMessage + QStringLiteral(".\n") +
                                               lost.message());
            m_repeating = true;
        }
    }
}

template <typename Work> void Connection::runInTransaction(Work&& work) {
    if (m_inTransaction) {
        work();
        return;
    }
    runUnit([&] {
        startTransaction();
        try {
            work();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    });
}
