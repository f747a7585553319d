/*
 * Runs the real main window through ShellRig and checks the fiscal-code controls on the member
 * card. prepare copies the municipalities database into the rig's installation, adds a user with
 * the given level and inserts member ROSSI MARIA through its own connection. Only then does it
 * start the window and log in, so the card opens on that member. A level A user computes and
 * decodes from the card, and the results appear in the card's line edits and in the table. A level
 * C user finds all three controls disabled.
 */
#include "app/ShellRig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using Kind = FakePrompter::Kind;

// The fiscal-code controls in the real main window: on the member card, bound to the
// member it shows, and following the user's profile.
class TestFiscalCodeShell : public QObject {
    Q_OBJECT

    // A main window whose installation has the municipalities database, with one member.
    static void prepare(ShellRig& rig, const QString& level) {
        QVERIFY(QDir(rig.appPath).mkpath("Zelvano_Data"));
        QVERIFY(QFile::copy(rig.db.comuniTarget().path, rig.installation->comuniPath()));
        rig.addUser("utente", "pw", level);
        // A separate connection, because the rig's own one only exists after start().
        Connection conn("member");
        conn.setTarget(rig.db.target());
        conn.connect();
        conn.execute("INSERT INTO ISC (ID, COGN, NOME, SESSO, NDATA, NCOM) "
                     "VALUES (1, 'ROSSI', 'MARIA', 'F', ?, 'ROMA')",
                     {QDate(1970, 3, 5)});
        rig.start();
        rig.login("utente", "pw");
    }

    // Looks only inside PanelCodiceFiscale, so a control with the same name elsewhere does not
    // count. Returns null when either the panel or the control is missing.
    template <typename W = QWidget> static W* onCard(ShellRig& rig, const char* name) {
        auto* container = rig.window->findChild<QWidget*>("PanelCodiceFiscale");
        return container ? container->findChild<W*>(name) : nullptr;
    }

    static QString field(ShellRig& rig, const char* name) {
        // Searches the whole window and assumes the line edit exists.
        return rig.window->findChild<QLineEdit*>(name)->text();
    }

private slots:
    // Set once for the whole run, before any window is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void buttonsOnTheCardComputeAndDecode() {
        ShellRig rig;
        prepare(rig, "A");
        auto* calcola = onCard<QPushButton>(rig, "bCalcolaCF");
        auto* inverso = onCard<QPushButton>(rig, "bCalcolaCFinverso");
        QVERIFY(calcola && inverso && onCard<QCheckBox>(rig, "cBoxDisclaimer"));
        QCOMPARE(calcola->text(), "Calcola CF");
        QCOMPARE(inverso->text(), "CF inverso");

        calcola->click();
        // Computed from the card's member, as in the panel test's first row.
        QCOMPARE(field(rig, "CF"), "RSSMRA70C45H501N");
        QCOMPARE(field(rig, "NPROV"), "RM");
        QCOMPARE(rig.prompter.last().kind, Kind::Information);

        // A code typed on the card, decoded into the card's birth fields.
        auto* cf = rig.window->findChild<QLineEdit*>("CF");
        // Selects everything so that typing replaces the code just computed instead of appending
        // to it.
        cf->selectAll();
        QTest::keyClicks(cf, "BNCLCU60E01A744E");
        inverso->click();
        QCOMPARE(field(rig, "NCOM"), "BELLAGIO");
        QCOMPARE(field(rig, "NPROV"), "CO");
        // The birth date and sex are checked on the dataset; the stored row is checked below.
        QCOMPARE(rig.dm->ISC.value("NDATA").toDate(), QDate(1960, 5, 1));
        QCOMPARE(rig.dm->ISC.text("SESSO"), "M");
        const SqlResult stored =
            rig.dm->Conn.select("SELECT CF, NCOM, NPROV, SESSO FROM ISC WHERE ID = 1");
        QCOMPARE(stored.rows.at(0), (SqlRow{"BNCLCU60E01A744E", "BELLAGIO", "CO", "M"}));
    }

    void collaboratorCannotUseThem() {
        ShellRig rig;
        prepare(rig, "C");
        for (const char* name : {"bCalcolaCF", "bCalcolaCFinverso", "cBoxDisclaimer"}) {
            QWidget* control = onCard(rig, name);
            // The control's name is the failure message, so a failure names the control that was
            // still enabled or missing.
            QVERIFY2(control && !control->isEnabled(), name);
        }
    }
};

QTEST_MAIN(TestFiscalCodeShell)
#include "tst_fiscalcodeshell.moc"
