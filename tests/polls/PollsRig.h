/*
 * Test fixture for the polls tab. It wraps a ShellRig, adds an admin and a collaborator, and
 * restarts the poll and answer generators so that generated IDs start at 1000, above the small IDs
 * the tests insert by hand. Rows are seeded and read back through a second connection of its own,
 * opened on first use. start logs in and shows the polls tab; showSubTab, find and selectPolls
 * then drive the window as a user would, and queriesDuring counts the program's own database round
 * trips.
 */
#pragma once

#include "../app/ShellRig.h"
#include "polls/CurrentPoll.h"
#include "polls/PollsModule.h"

#include <QTabWidget>

// A logged-in user on a fresh database whose polls, answers, votes and logs the test writes
// first, with the polls tab shown.
class PollsRig {
public:
    PollsRig() {
        shell.addUser("admin", "pw", "A");
        shell.addUser("collab", "pw", "C");
        exec("ALTER SEQUENCE GEN_POLL RESTART WITH 1000");
        exec("ALTER SEQUENCE GEN_POLLRIS RESTART WITH 1000");
    }

    // Runs a statement on the test database, before or after login.
    void exec(const QString& sql, const QVariantList& params = {}) {
        connection().execute(sql, params);
    }
    // Returns the first column of the first row as an int, or -1 when there is no row, so a
    // COUNT(*) gives 0 or more.
    int count(const QString& sql, const QVariantList& params = {}) {
        const SqlResult r = connection().select(sql, params);
        return r.rows.empty() ? -1 : r.rows.front().front().toInt();
    }
    // The first column of every row.
    QVariantList column(const QString& sql, const QVariantList& params = {}) {
        QVariantList values;
        for (const SqlRow& row : connection().select(sql, params).rows)
            values << row.front();
        return values;
    }
    // Returns an invalid QVariant when there is no row, which callers can test with isNull.
    QVariant stored(const QString& sql, const QVariantList& params = {}) {
        const SqlResult r = connection().select(sql, params);
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }

    // Each poll opens at 08:00 on 1 March 2026 and closes 14 days later, unpublished and hidden,
    // with question "Quesito <id>" and no votes. A null group is stored as SQL NULL through a
    // typed null int.
    void addPoll(int id, const QString& title, const QVariant& group = {}, int allowed = 1) {
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        exec("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND, PUB, VIS, NUM, TOTVOTI, ID_AGG) "
             "VALUES (?, ?, ?, ?, ?, 'NO', 'NO', ?, 0, ?)",
             {id, title, QString("Quesito %1").arg(id), start, start.addDays(14), allowed,
              group.isNull() ? QVariant(QMetaType::fromType<int>()) : group});
    }
    // counters: VOTI, then optionally VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0 (null when
    // missing).
    void addAnswer(int id, int poll, int number, const QString& text,
                   const QVariantList& counters) {
        QVariantList values{id, poll, number, text};
        // Pads the counters to seven values with typed null ints, so {5} gives VOTI 5 and six NULL
        // grade counters.
        for (int i = 0; i < 7; ++i)
            values << (i < counters.size() ? counters[i] : QVariant(QMetaType::fromType<int>()));
        exec("INSERT INTO POLLRIS (ID_RIS, ID_POLL, NUM, RIS, VOTI, VOTI12, VOTI1, VOTI2, VOTI3, "
             "VOTI4, VOTI0) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             values);
    }
    // A null grade: the portal knew none.
    void addVote(int voter, int poll, int answer, const QVariant& grade = 2) {
        exec("INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (?, ?, ?, ?)",
             {voter, poll, answer, grade.isNull() ? QVariant(QMetaType::fromType<int>()) : grade});
    }
    void addVoter(int voter, int poll, const QString& surname, const QString& name,
                  const QDateTime& when = QDateTime(QDate(2026, 3, 2), QTime(9, 0))) {
        exec("INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO) "
             "VALUES (?, ?, ?, ?, 'u', 'segreta', ?, 2)",
             {voter, poll, surname, name, when});
    }
    // The access hour is id % 24, so IDs 1 and 25 get the same time on 3 March 2026.
    void addAccess(int id, int poll, const QString& surname) {
        exec("INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, USN, PSW, DATA, TOTACC, GRADO) "
             "VALUES (?, ?, ?, 'N', 'u', 'segreta', ?, 1, 2)",
             {id, poll, surname, QDateTime(QDate(2026, 3, 3), QTime(id % 24, 0))});
    }

    // Logs in and shows tab "6. Sondaggi" on the given sub-tab.
    void start(const QString& level = "A") {
        shell.start();
        shell.login(level == "A" ? "admin" : "collab", "pw");
        shell.ui().PageControl->setCurrentWidget(shell.ui().Tab6);
        // The prompter is cleared after login so that tests see only the prompts their own actions
        // cause.
        showSubTab(0);
        shell.prompter.clear();
    }
    void showSubTab(int index) {
        auto* sub = find<QTabWidget>("PageControlPoll");
        // Setting the index the tab widget already shows emits no currentChanged, so in that case
        // subTabShown is called directly.
        if (sub->currentIndex() == index)
            module().subTabShown(index);
        else
            sub->setCurrentIndex(index);
    }

    // The round trips to the database (units of work of the program's connection) that
    // work makes.
    int queriesDuring(const std::function<void()>& work) {
        Connection& conn = dm().Conn;
        // Chains the previous onBusy handler so the program's own handling still runs, then
        // restores it. Each busy=true call counts one unit, and busy=false adds nothing.
        const std::function<void(bool)> before = conn.onBusy;
        int units = 0;
        conn.onBusy = [&](bool busy) {
            units += busy ? 1 : 0;
            if (before)
                before(busy);
        };
        work();
        conn.onBusy = before;
        return units;
    }

    // Finds the polls module among the window's modules by dynamic type, and aborts the test if
    // there is none.
    PollsModule& module() {
        for (ShellModule* m : shell.window->modules()) {
            if (auto* polls = dynamic_cast<PollsModule*>(m))
                return *polls;
        }
        qFatal("no polls module");
    }
    DataModule& dm() { return *shell.dm; }

    // Looks a widget up by object name under the main window, and aborts the test instead of
    // returning null.
    template <typename W> W* find(const char* name) {
        W* w = shell.window->findChild<W*>(name);
        if (!w)
            qFatal("widget %s not found", name);
        return w;
    }
    // Selects the polls with these IDs in the grid of the editing sub-tab, as clicks do.
    void selectPolls(const QVariantList& ids) {
        // Clears any earlier selection, then selects each POLL record whose ID is one of ids.
        Dataset& polls = dm().POLL;
        polls.selection().clear();
        for (int p = 0; p < polls.recordCount(); ++p) {
            if (ids.contains(polls.valueAt(p, polls.fieldIndex("ID"))))
                polls.selection().select(polls.rowIdAt(p));
        }
    }

    // Public so that tests can reach the window, the prompter and the database directly.
    ShellRig shell;

private:
    // Targets the shell's test database apart from the program's connection, so tests can seed and
    // check rows both before and after start.
    Connection& connection() {
        if (!m_connection) {
            m_connection = std::make_unique<Connection>("pollsrig");
            m_connection->setTarget(shell.db.target());
            m_connection->connect();
        }
        return *m_connection;
    }
    std::unique_ptr<Connection> m_connection;
};
