#pragma once

#include "../app/ShellRig.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>

// A logged-in administrator on a fresh database whose rows the test writes first, with the
// member card's widgets at hand.
class MemberCardRig {
public:
    MemberCardRig() { shell.addUser("admin", "pw", "A"); }

    // Runs a statement on the test database, before or after login.
    void exec(const QString& sql, const QVariantList& params = {}) {
        Connection conn("cardrig");
        conn.setTarget(shell.db.target());
        conn.connect();
        conn.execute(sql, params);
    }

    // A member with the given columns (ID included).
    void addMember(int id, QVariantMap values) {
        values.insert("ID", id);
        QStringList marks(values.size(), "?");
        exec(QString("INSERT INTO ISC (%1) VALUES (%2)")
                 .arg(values.keys().join(", "), marks.join(", ")),
             values.values());
    }

    void addSchool(int id, const QString& name, const QString& comune, const QString& office) {
        exec("INSERT INTO SCU (ID, NOME, COMUNE, UFF) VALUES (?, ?, ?, ?)",
             {id, name, comune, office});
    }

    // Logs in and opens the card tab on the first member.
    void start(const QString& level = "A") {
        if (level != "A")
            shell.addUser("collab", "pw", level);
        shell.start();
        shell.login(level == "A" ? "admin" : "collab", "pw");
        shell.ui().PageControl->setCurrentWidget(shell.ui().Tab2);
        shell.prompter.clear();
    }

    // The stored value of a member's column, read on a connection of its own.
    QVariant stored(int id, const QString& column) {
        Connection conn("cardrig");
        conn.setTarget(shell.db.target());
        conn.connect();
        const SqlResult r =
            conn.select(QString("SELECT %1 FROM ISC WHERE ID = ?").arg(column), {id});
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }

    int count(const QString& sql, const QVariantList& params = {}) {
        Connection conn("cardrig");
        conn.setTarget(shell.db.target());
        conn.connect();
        return conn.select(sql, params).rows.front().front().toInt();
    }

    template <typename T = QWidget> T* find(const QString& name) {
        T* w = shell.window->findChild<T*>(name);
        if (!w)
            qFatal("widget %s not found", qPrintable(name));
        return w;
    }

    void click(const QString& button) { find<QAbstractButton>(button)->click(); }
    // Picks entry from the lookup menu of button.
    void choose(const QString& button, const QString& entry) {
        prompter().answerText(entry);
        click(button);
    }
    void gotoMember(int id) { QVERIFY(dm().ISC.locate({"ID"}, {id})); }

    DataModule& dm() { return *shell.dm; }
    FakePrompter& prompter() { return shell.prompter; }

    ShellRig shell;
};
