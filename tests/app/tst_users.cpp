/*
 * Tests for the users section, each run on a fresh test database seeded with two users: 'zeta' at
 * level A and 'alfa' at level C. The fake prompter records every dialog and returns the queued
 * answers. A DataModule connected to that database has UTN open, and the section widget is shown
 * on top of it. Each test finds widgets by object name, clicks or types into them, and then checks
 * three things: the prompter's recorded calls, the dataset state, and the row count read straight
 * from the table.
 */
#include "app/UsersSection.h"
#include "data/DataModule.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"
#include "datawidgets/DataGrid.h"
#include "datawidgets/Navigator.h"
#include "widgets/Guard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Kind = FakePrompter::Kind;

// Section " 7.1 Utenti" driven through its widgets on a real database.
class TestUsers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<FakePrompter> prompter;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<UsersSection> section;

    // Looks a widget up by object name. A missing one stops the whole run through qFatal instead
    // of returning null, so a renamed widget fails with its name rather than a crash.
    template <typename T>
    T* child(const char* name) {
        T* w = section->findChild<T*>(name);
        if (!w)
            qFatal("missing widget %s", name);
        return w;
    }
    // Counts rows with a direct query that bypasses the UTN dataset, so a row saved to the table
    // can be told from one held only in the open dataset; right after init this is 2.
    int usersInDatabase() {
        return dm->Conn.select("SELECT COUNT(*) FROM UTN").rows.front().front().toInt();
    }

private slots:
    void init() {
        tdb = std::make_unique<TestDatabase>();
        prompter = std::make_unique<FakePrompter>();
        dm = std::make_unique<DataModule>(*prompter);
        // The target must be set before connect, and both rows must be inserted before openBase,
        // so that UTN opens already holding the two users.
        dm->Conn.setTarget(tdb->target());
        dm->Conn.connect();
        dm->FQ.execSql("INSERT INTO UTN (USN, PSW, LEV) VALUES ('zeta', 'pw1', 'A')");
        dm->FQ.execSql("INSERT INTO UTN (USN, PSW, LEV) VALUES ('alfa', 'pw2', 'C')");
        dm->openBase(dm->UTN);
        section = std::make_unique<UsersSection>(*dm);
        section->show();
    }
    // Tears down in reverse order of creation: the section was built on *dm and the module on
    // *prompter, so each goes before what it refers to.
    void cleanup() {
        section.reset();
        dm.reset();
        prompter.reset();
        tdb.reset();
    }

    // With a user name typed but no password, picking a role attempts a save that is refused with
    // the required-fields error, and neither the dataset nor the table gains the row.
    void roleChoiceWithoutPasswordShowsTheRequiredFieldsError() {
        child<Navigator>("NavUTN")->button(Navigator::Insert)->click();
        QCOMPARE(dm->UTN.state(), Dataset::State::Insert);
        QTest::keyClicks(child<QLineEdit>("USN_U"), "nuovo");
        child<QComboBox>("cbRuoloUtente")->activated(0);
        QVERIFY(prompter->asked(Kind::Error, "Per poter salvare devi prima completare tutti i tre "
                                             "campi obbligatori."));
        QCOMPARE(dm->UTN.recordCount(), 2);
        QCOMPARE(usersInDatabase(), 2);
    }

    // Only a missing field gets the required-fields message; a user who already exists gets
    // his own, and what was typed stays for the operator to mend.
    void duplicateUserShowsItsOwnMessageAndKeepsTheTyping() {
        Guard::setHandler(
            [this](const std::exception& e) { prompter->error("Zelvano", messageOf(e)); });
        child<Navigator>("NavUTN")->button(Navigator::Insert)->click();
        QTest::keyClicks(child<QLineEdit>("USN_U"), "zeta");
        QTest::keyClicks(child<QLineEdit>("PSW_U"), "pw1");
        child<QComboBox>("cbRuoloUtente")->activated(1);
        Guard::setHandler({});
        QCOMPARE(prompter->last().kind, Kind::Error);
        QCOMPARE(prompter->last().text,
                 QStringLiteral("Attenzione: esiste già un utente con questo "
                                "nome utente e questa password."));
        QCOMPARE(dm->UTN.state(), Dataset::State::Insert);
        QCOMPARE(child<QLineEdit>("USN_U")->text(), QStringLiteral("zeta"));
        // The role already shows level C even though the save was refused, so the typed values are
        // kept for editing.
        QCOMPARE(child<QLineEdit>("LEV")->text(), QStringLiteral("C"));
        QCOMPARE(usersInDatabase(), 2);
    }

    // Choosing role index 1 stores the new user at once with level C, checked with a direct query
    // on name and password, while the password field stays masked.
    void roleChoiceSavesTheUserAtOnce() {
        child<Navigator>("NavUTN")->button(Navigator::Insert)->click();
        QTest::keyClicks(child<QLineEdit>("USN_U"), "nuovo");
        QTest::keyClicks(child<QLineEdit>("PSW_U"), "Segreto1");
        child<QComboBox>("cbRuoloUtente")->activated(1);
        QCOMPARE(dm->Conn.select("SELECT LEV FROM UTN WHERE USN = 'nuovo' AND PSW = 'Segreto1'")
                     .rows.front().front().toString(),
                 QStringLiteral("C"));
        QCOMPARE(child<QLineEdit>("LEV")->text(), QStringLiteral("C"));
        QCOMPARE(child<QLineEdit>("PSW_U")->echoMode(), QLineEdit::Password);
    }

    void deletionAsksAndNoKeepsTheUser() {
        prompter->answerNo();
        // With No queued, the delete question is asked and both rows remain in the table.
        child<Navigator>("NavUTN")->button(Navigator::Delete)->click();
        QVERIFY(prompter->asked(Kind::Question, "Eliminare l'utente selezionato?"));
        QCOMPARE(usersInDatabase(), 2);
    }

    void titleClickSortsAndShowAllReloads() {
        auto* grid = child<DataGrid>("DBGridUTN");
        // Sorting by USN puts 'alfa' first although 'zeta' was inserted first, and the grid shows
        // the password column as "***" rather than its value.
        grid->titleClicked("USN");
        QCOMPARE(dm->UTN.valueAt(0, dm->UTN.fieldIndex("USN")).toString(), QStringLiteral("alfa"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("***"));
        dm->UTN.open("SELECT * FROM UTN WHERE USN = 'zeta'");
        // After a filtered open leaves one row, the show-all button reloads both users.
        child<QPushButton>("bMostraTuttiUtenti")->click();
        QCOMPARE(dm->UTN.recordCount(), 2);
        dm->UTN.open("SELECT * FROM UTN WHERE USN = 'nessuno'");
        grid->titleClicked("USN"); // an empty grid keeps its order
        QVERIFY(dm->UTN.sortColumn().isEmpty());
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
