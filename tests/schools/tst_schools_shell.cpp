/*
 * Drives the main window through ShellRig against a test database seeded with three schools and
 * two classes, and checks what the schools and classes tabs show after login. Each test builds its
 * own rig and adds one user, may insert rows over a separate Connection before start(), then logs
 * in and inspects widgets found by object name. The login test runs once per level, "A" and "C",
 * and expects navigators and edit controls to follow it. The other tests cover resetting the
 * searches when the connection closes, the class chooser filling the member card, a tab switch,
 * and a double click on a class.
 */
#include "../app/ShellRig.h"
#include "datawidgets/DataGrid.h"
#include "datawidgets/Navigator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// The schools and classes tabs inside the main window: counts at login, the two profiles,
// the schools tab's hook and the way from a class to the member card.
class TestSchoolsShell : public QObject {
    Q_OBJECT

    static void fill(ShellRig& rig) {
        // Rows go in over a separate connection to the rig's database target before start(), so
        // the window reads them at login; the expected counts 3 and 2 below come from these
        // inserts.
        Connection conn("fill");
        conn.setTarget(rig.db.target());
        conn.connect();
        for (int id = 1; id <= 3; ++id)
            conn.execute("INSERT INTO SCU (ID, NOME) VALUES (?, ?)",
                         {id, QString("SCUOLA %1").arg(id)});
        conn.execute("INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('A026', 'S', 'MATEMATICA')");
        conn.execute("INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('EEEE', 'E', 'PRIMARIA')");
    }
    // qFatal stops the whole run when no widget of this type has the name, so callers can
    // dereference the result without checking.
    template <typename W> static W* find(ShellRig& rig, const char* name) {
        W* w = rig.window->findChild<W*>(name);
        if (!w)
            qFatal("widget %s not found", name);
        return w;
    }

private slots:
    // Runs once before every test function, so all number and date formatting in the window uses
    // the Italian locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void loginCountsAndAppliesTheProfile_data() {
        QTest::addColumn<QString>("level");
        QTest::newRow("administrator") << "A";
        QTest::newRow("collaborator") << "C";
    }
    void loginCountsAndAppliesTheProfile() {
        QFETCH(QString, level);
        // With "A" the admin navigators show, the collaborator ones are hidden and the edit
        // controls are enabled; with "C" each of these flips, while the grid and the school search
        // stay enabled for both levels.
        const bool admin = level == "A";
        ShellRig rig;
        rig.addUser("utente", "pw", level);
        fill(rig);
        rig.start();
        rig.login("utente", "pw");
        QCOMPARE(find<QLabel>(rig, "LabelNumScuole")->text(), QStringLiteral("3"));
        QCOMPARE(find<QLabel>(rig, "LabelNumClassi")->text(), QStringLiteral("2"));
        QCOMPARE(find<Navigator>(rig, "NavScuAdm")->isHidden(), !admin);
        QCOMPARE(find<Navigator>(rig, "NavScuCol")->isHidden(), admin);
        QCOMPARE(find<Navigator>(rig, "NavClaAdm")->isHidden(), !admin);
        QCOMPARE(find<Navigator>(rig, "NavClaCol")->isHidden(), admin);
        for (const char* control : {"NOME_SCU", "cbCodScuola", "bComuneIstituto", "bTipo"})
            QCOMPARE(rig.window->findChild<QWidget*>(control)->isEnabled(), admin);
        QVERIFY(find<DataGrid>(rig, "DBGridSCU")->isEnabled());
        QVERIFY(find<QWidget>(rig, "eCercaScuola")->isEnabled());
    }

    void theSearchesEndWithTheConnection() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        fill(rig);
        rig.start();
        rig.login("admin", "pw");
        find<QComboBox>(rig, "cbCercaScuola")->setCurrentIndex(1); // "Istituto (alias)"
        QTest::keyClicks(find<QLineEdit>(rig, "eCercaScuola"), "SCUOLA 2");
        QTest::keyClicks(find<QLineEdit>(rig, "eCercaCLA"), "E");
        // Typing "SCUOLA 2" with the second search mode selected leaves one of the three schools.
        QCOMPARE(rig.dm->SCU.recordCount(), 1);
        // After closing the connection and logging in again, both search fields must be empty and
        // the full counts, 3 schools and 2 classes, must be back.
        rig.ui().bCloseConn->click();
        rig.login("admin", "pw");
        QVERIFY(find<QLineEdit>(rig, "eCercaScuola")->text().isEmpty());
        QVERIFY(find<QLineEdit>(rig, "eCercaCLA")->text().isEmpty());
        QCOMPARE(rig.dm->SCU.recordCount(), 3);
        QCOMPARE(rig.dm->CLA.recordCount(), 2);
        QCOMPARE(find<QLabel>(rig, "LabelNumScuole")->text(), QStringLiteral("3"));
    }

    void classChooserSitsOnTheMemberCard() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        fill(rig);
        {
            // The scope ends this connection before rig.start(), as in fill().
            Connection conn("member");
            conn.setTarget(rig.db.target());
            conn.connect();
            conn.execute("INSERT INTO ISC (ID, COGN, NOME) VALUES (1, 'ROSSI', 'ANNA')");
        }
        rig.start();
        rig.login("admin", "pw");
        auto* chooser = find<QComboBox>(rig, "cbClasseConcorsoSIDI");
        QCOMPARE(chooser->parentWidget()->objectName(), QStringLiteral("PanelClasseConcorso"));
        chooser->showPopup();
        const int index = chooser->findText("EEEE PRIMARIA");
        chooser->hidePopup();
        // activated is emitted by hand with the index found for "EEEE PRIMARIA"; the card must
        // then show code and description in DENSIDI and only the code in MAT.
        emit chooser->activated(index);
        QCOMPARE(find<QLineEdit>(rig, "DENSIDI")->text(), QStringLiteral("EEEE PRIMARIA"));
        QCOMPARE(find<QLineEdit>(rig, "MAT")->text(), QStringLiteral("EEEE"));
    }

    void showingTheSchoolsTabDisablesTheMembersSearch() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        rig.start();
        rig.login("admin", "pw");
        for (const char* name : {"cbCercaIscritto", "eCercaIscritto"}) {
            QWidget* search = rig.window->findChild<QWidget*>(name);
            QVERIFY2(search, name);
            // Both member-search widgets are enabled first, so the final checks show that showing
            // Tab3 disabled them, while showing Tab4 left them enabled.
            search->setEnabled(true);
        }
        rig.ui().PageControl->setCurrentWidget(rig.ui().Tab4);
        QVERIFY(rig.window->findChild<QWidget*>("eCercaIscritto")->isEnabled());
        rig.ui().PageControl->setCurrentWidget(rig.ui().Tab3);
        QVERIFY(!rig.window->findChild<QWidget*>("cbCercaIscritto")->isEnabled());
        QVERIFY(!rig.window->findChild<QWidget*>("eCercaIscritto")->isEnabled());
    }

    void doubleClickOnAClassOpensTheMemberCard() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        fill(rig);
        rig.start();
        rig.login("admin", "pw");
        rig.ui().PageControl->setCurrentWidget(rig.ui().Tab4);
        auto* grid = find<DataGrid>(rig, "DBGridCLA");
        // Row 1 of the classes grid is double-clicked through the signal; the page control must
        // then switch to page index 1.
        emit grid->doubleClicked(grid->model()->index(1, 0));
        QCOMPARE(rig.ui().PageControl->currentIndex(), 1);
    }
};

QTEST_MAIN(TestSchoolsShell)
#include "tst_schools_shell.moc"
