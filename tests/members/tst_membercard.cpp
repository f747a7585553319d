/*
 * Tests of the member card, run on the real main window through MemberCardRig over an embedded
 * database. Each test seeds members, schools and lookup rows before start(), prepares the
 * FakePrompter's answers (a menu entry, a cancel or a choice) before the click that opens the
 * menu, and then checks the stored column and the ISC dataset buffer side by side. Checking both
 * matters because the card writes some values straight to the table and keeps others, such as the
 * change-date stamp, pending in the edit buffer. The FixedClock field supplies today() so that
 * stamp can be compared exactly.
 */
#include "MemberCardRig.h"
#include "datawidgets/Navigator.h"
#include "support/FixedClock.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QToolButton>

using Kind = FakePrompter::Kind;

// The member card: lookup menus, navigator rules, state colours, pages and profiles, on
// the real main window and an embedded database.
class TestMemberCard : public QObject {
    Q_OBJECT
    FixedClock clock;

private slots:
    // Sets the Italian locale as the default once for every test in the class, so locale-dependent
    // text comes out the same on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Each row names a menu button, the entry the prompter picks (a null QString means cancel),
    // the columns seeded on member 7 and the columns expected afterwards, checked both in the
    // table and in the ISC buffer.
    void lookupMenuWritesCodedColumns_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QVariantMap>("after"); // an invalid value means NULL
        // A default-constructed QVariant is invalid, so it marks a column that must end up NULL.
        const QVariant null;
        // Choosing the state X also removes the credentials: USN and PSW go from set values to
        // NULL.
        QTest::newRow("ex member loses the credentials")
            << "bMenuStatoIscrizione"
            << "EX ISCRITTO = X" << QVariantMap{{"STATO", "I"}, {"USN", "1231234"}, {"PSW", "9876"}}
            << QVariantMap{{"STATO", "X"}, {"USN", null}, {"PSW", null}};
        QTest::newRow("other states keep them")
            << "bMenuStatoIscrizione"
            << "FUORI PROVINCIA = F" << QVariantMap{{"STATO", "I"}, {"USN", "1231234"}}
            << QVariantMap{{"STATO", "F"}, {"USN", "1231234"}};
        QTest::newRow("clearing the state")
            << "bMenuStatoIscrizione"
            << "CANCELLA" << QVariantMap{{"STATO", "P"}} << QVariantMap{{"STATO", null}};
        // CANCELLA on the role clears all five columns at once, including STATO and ABI, which
        // belong to other menus.
        QTest::newRow("clearing the role clears state and ABI") << "bMenuRuolo"
                                                                << "CANCELLA"
                                                                << QVariantMap{{"RUOLO", "T.I."},
                                                                               {"ENTE", "TESORO"},
                                                                               {"SETTORE", "ZELVA"},
                                                                               {"STATO", "I"},
                                                                               {"ABI", "SI"}}
                                                                << QVariantMap{{"RUOLO", null},
                                                                               {"ENTE", null},
                                                                               {"SETTORE", null},
                                                                               {"STATO", null},
                                                                               {"ABI", null}};
        QTest::newRow("tenured role sets ABI")
            << "bMenuRuolo"
            << "T.I." << QVariantMap{{"ABI", "NO"}}
            << QVariantMap{
                   {"RUOLO", "T.I."}, {"ENTE", "TESORO"}, {"SETTORE", "ZELVA"}, {"ABI", "SI"}};
        // The expected SETTORE is written by the menu itself, while ABI keeps its seeded NO.
        QTest::newRow("non-treasury role clears ENTE, keeps ABI")
            << "bMenuRuolo"
            << "N.T." << QVariantMap{{"ENTE", "TESORO"}, {"ABI", "NO"}}
            << QVariantMap{{"RUOLO", "N.T."}, {"ENTE", null}, {"SETTORE", "30"}, {"ABI", "NO"}};
        QTest::newRow("grade writes the subject code")
            << "bMenuGrado"
            << "SECONDARIA I GRADO" << QVariantMap{}
            << QVariantMap{{"GRADO", "SECONDARIA I GRADO"}, {"CODMAT", "MMMM"}};
        QTest::newRow("clearing the grade keeps the subject code")
            << "bMenuGrado"
            << "CANCELLA" << QVariantMap{{"GRADO", "SECONDARIA I GRADO"}, {"CODMAT", "MMMM"}}
            << QVariantMap{{"GRADO", null}, {"CODMAT", "MMMM"}};
        QTest::newRow("qualification")
            << "bMenuRuoloQualifica"
            << "DOCENTE" << QVariantMap{} << QVariantMap{{"QUALIFICA", "DOCENTE"}};
        // The entry matches the ini value "Morlengo" written by the test, upper-cased, so the home
        // city is offered even though no school has it.
        QTest::newRow("school municipality: the home city")
            << "bCaricaComune"
            << "MORLENGO" << QVariantMap{{"COMUNE", "BORGO"}}
            << QVariantMap{{"COMUNE", "MORLENGO"}};
        // A cancelled menu leaves GRADO as seeded; listing MODDATA2 as NULL both checks that no
        // stamp was written and skips the today() check at the end.
        QTest::newRow("nothing chosen changes nothing")
            << "bMenuGrado" << QString() << QVariantMap{{"GRADO", "PRIMARIA"}}
            << QVariantMap{{"GRADO", "PRIMARIA"}, {"MODDATA2", null}};
    }
    // Runs one row: seed, start, prepare the answer, click, then compare each expected column.
    void lookupMenuWritesCodedColumns() {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, after);
        MemberCardRig rig;
        QVariantMap member = before;
        // Adds a surname and name so every row seeds a complete member, whatever columns the row
        // itself needs.
        member.insert({{"COGN", "ROSSI"}, {"NOME", "ANNA"}});
        rig.addMember(7, member);
        // A qualification row is needed because menus over empty tables do not open at all (see
        // menusOfEmptyTablesDoNotOpen).
        rig.exec("INSERT INTO QUALIFICA (DES) VALUES ('DOCENTE')");
        // One school gives the municipality menu a table entry to list.
        rig.addSchool(1, "LICEO A", "BORGO", "UFF1");
        rig.shell.settings->ini().writeString("INSTALLAZIONE", "CittaSede", "Morlengo");
        rig.start();
        // A null entry means the prompter answers with a cancel instead of a text.
        if (entry.isNull())
            rig.prompter().answerCancel();
        else
            rig.prompter().answerText(entry);
        rig.click(button);
        // Exactly one menu is shown per click, cancelled or not.
        QCOMPARE(rig.prompter().count(Kind::Menu), 1);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // Nullness is compared first because toString() gives "" for both NULL and an empty
            // string, so the string check alone could not tell them apart.
            QCOMPARE(rig.stored(7, it.key()).isNull(), it.value().isNull());
            if (!it.value().isNull())
                QCOMPARE(rig.stored(7, it.key()).toString(), it.value().toString());
            // The buffer is compared as text, so a NULL expectation matches an empty buffer value.
            QCOMPARE(rig.dm().ISC.value(it.key()).toString(), it.value().toString());
        }
        // Any row that picks an entry must also stamp MODDATA2 with the fixed clock's day.
        if (!after.contains("MODDATA2"))
            QCOMPARE(rig.stored(7, "MODDATA2").toDate(), clock.today());
    }

    // Menus come from the tables sorted, trimmed and without duplicates, after a leading CANCELLA;
    // the two menus use different font sizes.
    void menusAreBuiltFromTheTables() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        // " DOCENTE" and "DOCENTE" must collapse into one entry once trimmed.
        for (const char* des : {"SUPPLENTE", " DOCENTE", "DOCENTE", "ATA"})
            rig.exec("INSERT INTO QUALIFICA (DES) VALUES (?)", {QString(des)});
        rig.addSchool(1, "A", "VIGNOLA", "U");
        // The padded " BORGO " must appear trimmed, and the second VIGNOLA school must add no
        // second entry.
        rig.addSchool(2, "B", " BORGO ", "U");
        rig.addSchool(3, "C", "VIGNOLA", "U");
        rig.exec("INSERT INTO SCU (ID, NOME) VALUES (4, 'D')"); // no municipality
        rig.shell.settings->ini().writeString("INSTALLAZIONE", "CittaSede", "Morlengo");
        rig.start();
        rig.prompter().answerCancel();
        rig.click("bMenuRuoloQualifica");
        // Alphabetical after CANCELLA, with a single DOCENTE.
        QCOMPARE(rig.prompter().lastMenuEntries,
                 QStringList({"CANCELLA", "ATA", "DOCENTE", "SUPPLENTE"}));
        QCOMPARE(rig.prompter().lastMenuPointSize, 12);
        rig.prompter().answerCancel();
        rig.click("bCaricaComune");
        // The ini home city comes straight after CANCELLA, before the sorted school
        // municipalities; school 4 has no municipality and adds nothing.
        QCOMPARE(rig.prompter().lastMenuEntries,
                 QStringList({"CANCELLA", "MORLENGO", "BORGO", "VIGNOLA"}));
        QCOMPARE(rig.prompter().lastMenuPointSize, 10);
    }

    // With no qualifications, no schools and no home city set, none of the three buttons shows a
    // menu.
    void menusOfEmptyTablesDoNotOpen() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        rig.start();
        for (const char* button : {"bMenuRuoloQualifica", "bCaricaComune", "bCaricaDenominazione"})
            rig.click(button);
        QCOMPARE(rig.prompter().count(Kind::Menu), 0);
    }

    // Schools seeded below: LICEO A in MORLENGO (UFF1) and in BORGO (UFF2), MEDIA B in MORLENGO
    // (UFF3), ELEM C in BORGO (UFF4). The member starts with SEDE VECCHIA and UFF VECCHIO.
    void schoolMenu_data() {
        QTest::addColumn<QString>("memberComune");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("sedeComuneUff");
        // With no municipality every name is listed once, sorted; MEDIA B is unique, so SEDE,
        // COMUNE and UFF all come from its school.
        QTest::newRow("empty municipality lists all schools, unique name")
            << ""
            << "MEDIA B" << QStringList{"CANCELLA", "ELEM C", "LICEO A", "MEDIA B"}
            << QStringList{"MEDIA B", "MORLENGO", "UFF3"};
        // Only the MORLENGO LICEO A is listed, yet the name also exists in BORGO, so only SEDE is
        // written and UFF keeps VECCHIO: uniqueness counts every school, not just those listed.
        QTest::newRow("a name shared by two schools sets only SEDE")
            << "MORLENGO"
            << "LICEO A" << QStringList{"CANCELLA", "LICEO A", "MEDIA B"}
            << QStringList{"LICEO A", "MORLENGO", "VECCHIO"};
        // "BOR" matches BORGO as a prefix; picking the unique ELEM C writes the full municipality
        // BORGO and UFF4.
        QTest::newRow("municipality matched at its beginning")
            << "BOR"
            << "ELEM C" << QStringList{"CANCELLA", "ELEM C", "LICEO A"}
            << QStringList{"ELEM C", "BORGO", "UFF4"};
        // CANCELLA empties SEDE and UFF but keeps the member's COMUNE.
        QTest::newRow("clearing empties SEDE and UFF")
            << "MORLENGO"
            << "CANCELLA" << QStringList{"CANCELLA", "LICEO A", "MEDIA B"}
            << QStringList{"", "MORLENGO", ""};
    }
    void schoolMenu() {
        QFETCH(QString, memberComune);
        QFETCH(QString, choice);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, sedeComuneUff);
        MemberCardRig rig;
        rig.addMember(5, {{"COGN", "ROSSI"},
                          {"SEDE", "VECCHIA"},
                          {"UFF", "VECCHIO"},
                          {"COMUNE", memberComune.isEmpty() ? QVariant() : memberComune}});
        rig.addSchool(1, "LICEO A", "MORLENGO", "UFF1");
        rig.addSchool(2, "LICEO A", "BORGO", "UFF2");
        rig.addSchool(3, "MEDIA B", "MORLENGO", "UFF3");
        rig.addSchool(4, "ELEM C", "BORGO", "UFF4");
        rig.start();
        rig.choose("bCaricaDenominazione", choice);
        QCOMPARE(rig.prompter().lastMenuEntries, entries);
        const QStringList columns{"SEDE", "COMUNE", "UFF"};
        // Table and buffer must agree on all three columns.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rig.stored(5, columns[i]).toString(), sedeComuneUff[i]);
            QCOMPARE(rig.dm().ISC.text(columns[i]), sedeComuneUff[i]);
        }
        // The menu must leave no filter behind on the SCU dataset.
        QVERIFY(!rig.dm().SCU.isFiltered());
    }

    // Another office changed the member's school meanwhile: choosing one asks before writing.
    void schoolChosenAfterAnotherOfficeChangedItAsks_data() {
        // The answer is the label of the button picked in the choice that reports the conflict.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("sedeComuneUff");
        // Keeping his own values writes the chosen school: MEDIA B, MORLENGO, UFF3.
        QTest::newRow("keeps his")
            << "Mantieni i miei valori" << QStringList{"MEDIA B", "MORLENGO", "UFF3"};
        // Taking the stored values brings in the other office's SEDE ALTRA, keeps UFF VECCHIO and
        // leaves COMUNE empty as seeded.
        QTest::newRow("takes the stored one")
            << "Prendi quelli registrati" << QStringList{"ALTRA", "", "VECCHIO"};
    }
    void schoolChosenAfterAnotherOfficeChangedItAsks() {
        QFETCH(QString, answer);
        QFETCH(QStringList, sedeComuneUff);
        MemberCardRig rig;
        rig.addMember(5, {{"COGN", "ROSSI"}, {"SEDE", "VECCHIA"}, {"UFF", "VECCHIO"}});
        rig.addSchool(3, "MEDIA B", "MORLENGO", "UFF3");
        rig.start();
        // The update runs after start(), so the card's buffer still holds VECCHIA while the table
        // holds ALTRA: that is the conflict.
        rig.exec("UPDATE ISC SET SEDE = 'ALTRA' WHERE ID = 5");
        // The first answer picks the school from the menu, the second answers the choice that
        // follows.
        rig.prompter().answerText("MEDIA B");
        rig.prompter().answerText(answer);
        rig.click("bCaricaDenominazione");
        // The conflict must be asked about exactly once.
        QCOMPARE(rig.prompter().count(Kind::Choice), 1);
        const QStringList columns{"SEDE", "COMUNE", "UFF"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rig.stored(5, columns[i]).toString(), sedeComuneUff[i]);
            QCOMPARE(rig.dm().ISC.text(columns[i]), sedeComuneUff[i]);
        }
    }

    // The card's school menus read every school themselves: the list, search and count of
    // tab "3. Scuole" stay as the operator left them.
    void schoolMenusLeaveTheSchoolsTabAsItWas_data() {
        // For each school menu, the entries it must list while the schools tab stays filtered to
        // one row.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("entries");
        // MORLENGO comes from the ini home city, the others from the schools.
        QTest::newRow("Comune...")
            << "bCaricaComune" << QStringList{"CANCELLA", "MORLENGO", "BORGO", "VIGNOLA"};
        QTest::newRow("Istituto...")
            << "bCaricaDenominazione" << QStringList{"CANCELLA", "ELEM C", "LICEO A", "MEDIA B"};
    }
    void schoolMenusLeaveTheSchoolsTabAsItWas() {
        QFETCH(QString, button);
        QFETCH(QStringList, entries);
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        rig.addSchool(1, "LICEO A", "VIGNOLA", "U");
        rig.addSchool(2, "MEDIA B", "BORGO", "U");
        rig.addSchool(3, "ELEM C", "BORGO", "U");
        rig.shell.settings->ini().writeString("INSTALLAZIONE", "CittaSede", "Morlengo");
        rig.start();
        // On tab 3 the operator searches schools by alias for "LIC", leaving one school shown.
        rig.shell.ui().PageControl->setCurrentWidget(rig.shell.ui().Tab3);
        auto* field = rig.find<QComboBox>("cbCercaScuola");
        field->setCurrentIndex(field->findText("Istituto (alias)"));
        QTest::keyClicks(rig.find<QLineEdit>("eCercaScuola"), "LIC");
        Dataset& schools = rig.dm().SCU;
        // The statement is kept so the test can prove afterwards that the menus did not reopen
        // SCU.
        const QString sql = schools.sql();
        QCOMPARE(schools.recordCount(), 1);
        // Back on the card's tab before the menu is used.
        rig.shell.ui().PageControl->setCurrentWidget(rig.shell.ui().Tab2);
        rig.prompter().answerCancel();
        rig.click(button);
        // The menu still lists every school although SCU shows only one.
        QCOMPARE(rig.prompter().lastMenuEntries, entries);
        // Statement, filter, count, current row, search text and count label are all as the
        // operator left them.
        QCOMPARE(schools.sql(), sql);
        QVERIFY(schools.isFiltered());
        QCOMPARE(schools.recordCount(), 1);
        QCOMPARE(schools.text("NOME"), QStringLiteral("LICEO A"));
        QCOMPARE(rig.find<QLineEdit>("eCercaScuola")->text(), QStringLiteral("LIC"));
        QCOMPARE(rig.find<QLabel>("LabelNumScuole")->text(), QStringLiteral("1"));
    }

    // Insert makes a placeholder member without asking anything; a second insert while it exists
    // warns and goes back to it instead of adding another.
    void insertCreatesOnePlaceholderMember() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}, {"NOME", "ANNA"}});
        // The next value drawn from GEN_ID_ISC is 41, so the placeholder's ID is known in advance.
        rig.exec("SET GENERATOR GEN_ID_ISC TO 40");
        rig.start();
        auto* nav = rig.find<Navigator>("NavIscAdm");
        nav->button(Navigator::Insert)->click();
        QCOMPARE(rig.stored(41, "COGN").toString(), QStringLiteral("COGNOME"));
        QCOMPARE(rig.stored(41, "NOME").toString(), QStringLiteral("NOME"));
        QCOMPARE(rig.stored(41, "PROV").toString(), QStringLiteral("MO"));
        // The first insert must open no prompt at all.
        QVERIFY(rig.prompter().calls().isEmpty());

        QCOMPARE(rig.dm().ISC.value("ID").toInt(), 41);
        rig.dm().ISC.last(); // away from the placeholder
        nav->button(Navigator::Insert)->click();
        // The second insert only warns.
        QCOMPARE(rig.prompter().last().kind, Kind::Warning);
        QCOMPARE(rig.prompter().last().caption,
                 QStringLiteral("Zelva: verifica iscritti non completati"));
        QCOMPARE(rig.prompter().last().text,
                 QString::fromUtf8("Attenzione, è già stato inserito un iscritto denominato "
                                   "provvisoriamente COGNOME NOME.\n\rPrima di inserire altri "
                                   "iscritti è necessario completarne i dati o eliminarlo."));
        // After the warning the cursor is back on the placeholder, in Browse state, with still
        // just two rows in both dataset and table.
        QCOMPARE(rig.dm().ISC.value("ID").toInt(), 41);
        QCOMPARE(rig.dm().ISC.state(), Dataset::State::Browse);
        QCOMPARE(rig.dm().ISC.recordCount(), 2);
        QCOMPARE(rig.count("SELECT COUNT(*) FROM ISC"), 2);
        // The card shows the placeholder's surname, so the operator sees which member to complete.
        QCOMPARE(rig.find<QLineEdit>("COGN")->text(), QStringLiteral("COGNOME"));
    }

    // A malformed address must raise the warning, a valid one must not.
    void saveStampsTheDateAndChecksTheAddress_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("warned");
        QTest::newRow("valid") << "anna@scuola.it" << false;
        QTest::newRow("malformed") << "anna@scuola" << true;
    }
    // Saving writes the typed address even when a warning follows, and leaves the new MODDATA2
    // stamp pending in the buffer.
    void saveStampsTheDateAndChecksTheAddress() {
        QFETCH(QString, email);
        QFETCH(bool, warned);
        MemberCardRig rig;
        // An old MODDATA2 makes the new stamp visible in the comparison.
        rig.addMember(3, {{"COGN", "ROSSI"}, {"MODDATA2", QDate(2020, 1, 1)}});
        rig.start();
        QTest::keyClicks(rig.find<QLineEdit>("EMAIL"), email);
        rig.find<Navigator>("NavIscAdm")->button(Navigator::Post)->click();
        // The warning does not block the save: the malformed address is stored too.
        QCOMPARE(rig.stored(3, "EMAIL").toString(), email);
        QCOMPARE(rig.prompter().asked(Kind::Warning, "L'indirizzo e-mail inserito non è corretto."),
                 warned);
        if (warned)
            QCOMPARE(rig.prompter().last().caption,
                     QStringLiteral("Zelva: verifica indirizzo e-mail"));
        // The date waits in the edit buffer for the next save or move.
        QCOMPARE(rig.dm().ISC.state(), Dataset::State::Edit);
        // The buffer holds today's date while the table still holds the seeded one.
        QCOMPARE(rig.dm().ISC.value("MODDATA2").toDate(), clock.today());
        QCOMPARE(rig.stored(3, "MODDATA2").toDate(), QDate(2020, 1, 1));
        // Leaving edit mode posts the pending stamp, which then reaches the table.
        rig.dm().ISC.checkBrowseMode();
        QCOMPARE(rig.stored(3, "MODDATA2").toDate(), clock.today());
    }

    // Tried as a new user would: "Salva" on the card leaves the day's stamp pending, and a
    // new query of the table must store it, not drop it.
    void savedMemberIsFoundByTheDayOfChange() {
        MemberCardRig rig;
        rig.addMember(3, {{"COGN", "ROSSI"}, {"MODDATA2", QDate(2020, 1, 1)}});
        rig.start();
        // Any typed change makes the save put the card in the state that carries the pending
        // stamp.
        QTest::keyClicks(rig.find<QLineEdit>("NOTE"), "rinnovata");
        rig.find<Navigator>("NavIscAdm")->button(Navigator::Post)->click();
        rig.shell.ui().PageControl->setCurrentWidget(rig.shell.ui().Tab1);
        // The change-date query must post the pending stamp first; without that member 3 would
        // still carry the 2020 date, the stored-date check fails and the typed note could be lost.
        rig.click("bUguale");
        QCOMPARE(rig.dm().ISC.recordCount(), 1);
        QCOMPARE(rig.dm().ISC.value("ID").toInt(), 3);
        QCOMPARE(rig.stored(3, "MODDATA2").toDate(), clock.today());
        QCOMPARE(rig.stored(3, "NOTE").toString(), QStringLiteral("rinnovata"));
    }

    // What is typed on the card survives whatever re-opens the members.
    void typedTextIsStoredByANewQuery_data() {
        // Each row names a control that re-queries the members table.
        QTest::addColumn<QString>("button");
        QTest::newRow("TUTTI") << "Radio1";
        QTest::newRow("Azzera") << "bAzzeraCerca";
        QTest::newRow("Selezionati") << "bSelezionati";
    }
    void typedTextIsStoredByANewQuery() {
        QFETCH(QString, button);
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        rig.start();
        QTest::keyClicks(rig.find<QLineEdit>("NOTE"), "nota scritta");
        // Selecting the current row gives "Selezionati" a member to show, so every button leaves
        // member 1 in the result.
        rig.dm().ISC.selection().select(rig.dm().ISC.bookmark());
        rig.click(button);
        QCOMPARE(rig.stored(1, "NOTE").toString(), QStringLiteral("nota scritta"));
        QCOMPARE(rig.dm().ISC.text("NOTE"), QStringLiteral("nota scritta"));
    }

    // Emptying USN and PSW by keystrokes stores NULL, not empty strings, for two members in a row
    // and without any prompt.
    void clearedCredentialsAreMissingValues() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}, {"USN", "1001"}, {"PSW", "p1"}});
        rig.addMember(2, {{"COGN", "VERDI"}, {"USN", "1002"}, {"PSW", "p2"}});
        rig.start();
        for (int id : {1, 2}) {
            rig.gotoMember(id);
            for (const char* field : {"USN", "PSW"}) {
                auto* edit = rig.find<QLineEdit>(field);
                // Select all and Backspace empty the field the way an operator would.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Backspace);
            }
            // The save is called directly on the data module rather than through the navigator.
            rig.dm().SaveISC();
            QVERIFY(rig.stored(id, "USN").isNull());
            QVERIFY(rig.stored(id, "PSW").isNull());
        }
        QVERIFY(rig.prompter().calls().isEmpty());
    }

    // With no member shown there is nothing for the card to change: its controls are off and
    // nothing reaches the register.
    void withNoMemberShownTheCardChangesNothing() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        rig.start();
        // A query with no rows leaves the card with no current member.
        rig.dm().ISC.open("SELECT * FROM ISC WHERE ID < 0");
        for (const char* control : {"COGN", "NOTE", "bMenuRuolo", "bCaricaComune", "bSexM"})
            QVERIFY2(!rig.find(control)->isEnabled(), control);
        // Saving with no member must not add a row: the table still counts one.
        rig.dm().SaveISC();
        QCOMPARE(rig.count("SELECT COUNT(*) FROM ISC"), 1);
        // Reopening the base query brings a member back and enables the controls again.
        rig.dm().openBase(rig.dm().ISC);
        QVERIFY(rig.find("COGN")->isEnabled());
    }

    // The STATO field's background follows the state row by row; a state without a colour of its
    // own keeps the previous row's.
    void stateColours() {
        MemberCardRig rig;
        const struct {
            const char* surname;
            QVariant state;
            QColor colour;
        } steps[] = {{"A", "X", Qt::red},
                     {"B", "F", Qt::red}, // no colour of its own: stays as it was
                     {"C", "I", QColor(0, 255, 0)},
                     {"D", "P", QColor(166, 202, 240)},
                     {"E", QVariant(), QPalette().color(QPalette::Base)}};
        // IDs 1 to 5 follow the order of steps, and the loop below walks the rows from first()
        // with next() in that same order.
        int id = 0;
        for (const auto& step : steps)
            rig.addMember(++id, {{"COGN", step.surname}, {"STATO", step.state}});
        rig.start();
        auto* stato = rig.find<QLineEdit>("STATO");
        rig.dm().ISC.first();
        for (const auto& step : steps) {
            QCOMPARE(stato->text(), step.state.toString());
            // The final step expects the palette's default Base colour, so a NULL state resets the
            // background.
            QCOMPARE(stato->palette().color(QPalette::Base), step.colour);
            rig.dm().ISC.next();
        }
    }

    // The card shows the newest LISTEDES description, opens on its first page and swaps navigators
    // by page: NavQualifica only on the third page, NavIscAdm on the others.
    void showingTheCardAndItsPages() {
        MemberCardRig rig;
        rig.exec("INSERT INTO LISTEDES (DATA, L1DES) VALUES ('2020-01-01 10:00', 'VECCHIA')");
        rig.exec("INSERT INTO LISTEDES (DATA, L1DES) VALUES ('2023-05-01 10:00', 'NUOVA')");
        rig.start();
        auto* pages = rig.find<QTabWidget>("PageControlISC");
        auto* navIsc = rig.find<Navigator>("NavIscAdm");
        auto* navQua = rig.find<Navigator>("NavQualifica");
        QCOMPARE(rig.dm().LISTEDES.text("L1DES"), QStringLiteral("NUOVA"));
        QCOMPARE(rig.find<QLineEdit>("L1DES_edit")->text(), QStringLiteral("NUOVA"));
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(navIsc->isVisible() && !navQua->isVisible());
        pages->setCurrentIndex(2);
        QVERIFY(!navIsc->isVisible() && navQua->isVisible());
        // Opening the third page puts the focus on RUOLO_QUALIFICA.
        QCOMPARE(rig.shell.window->focusWidget(), rig.find("RUOLO_QUALIFICA"));
        pages->setCurrentIndex(1);
        QVERIFY(navIsc->isVisible() && !navQua->isVisible());

        // Leaving the card and moving LISTEDES to first() sets up what showing the card again must
        // undo.
        rig.shell.ui().PageControl->setCurrentIndex(0);
        rig.dm().LISTEDES.first();
        rig.shell.ui().PageControl->setCurrentWidget(rig.shell.ui().Tab2);
        // Shown again, the card is back on its first page and LISTEDES reads NUOVA whatever row
        // first() landed on.
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(rig.dm().LISTEDES.text("L1DES"), QStringLiteral("NUOVA"));
    }

    // The user level passed to start(): A for administrator, C for collaborator.
    void profiles_data() {
        QTest::addColumn<QString>("level");
        QTest::newRow("administrator") << "A";
        QTest::newRow("collaborator") << "C";
    }
    void profiles() {
        QFETCH(QString, level);
        const bool admin = level == "A";
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        rig.start(level);
        // Every one of these controls is enabled only for the administrator.
        for (const char* control : {"COGN", "EMAIL", "bMenuRuolo", "bGeneraCredenziali", "NDATA",
                                    "eL1", "bSaveDesL1", "L1DES_edit"})
            QCOMPARE(rig.find(control)->isEnabled(), admin);
        // SESSO stays disabled for both levels.
        QVERIFY(!rig.find("SESSO")->isEnabled());
        QCOMPARE(rig.find("NavIscAdm")->isVisible(), admin);
        auto* pages = rig.find<QTabWidget>("PageControlISC");
        // The first two pages are open to both levels, the third only to the administrator.
        QVERIFY(pages->widget(0)->isEnabled() && pages->widget(1)->isEnabled());
        QCOMPARE(pages->widget(2)->isEnabled(), admin);
        // The administrator's navigator visibility holds on the second page as well.
        pages->setCurrentIndex(1);
        QCOMPARE(rig.find("NavIscAdm")->isVisible(), admin);
    }

    // Each panel lies inside PanelIscritto and has a horizontal layout with zero margins.
    void containersForOtherSubsystems() {
        MemberCardRig rig;
        rig.start();
        for (const char* name :
             {"PanelCodiceFiscale", "PanelClasseConcorso", "PanelAggiornaUfficioRuolo"}) {
            QWidget* panel = rig.find(name);
            QVERIFY(rig.find("PanelIscritto")->isAncestorOf(panel));
            // qobject_cast gives null when the layout is not a QHBoxLayout, which fails the check.
            QVERIFY(qobject_cast<QHBoxLayout*>(panel->layout()));
            QCOMPARE(panel->layout()->contentsMargins(), QMargins());
        }
    }

    void splitButtonArrowOpensTheMenu() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        rig.start();
        auto* button = rig.find<QToolButton>("bMenuGrado");
        rig.prompter().answerText("PRIMARIA");
        // The click lands 3 pixels from the right edge, on the split button's arrow, which must
        // open the menu and write the pick.
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(button->width() - 3, button->height() / 2));
        QCOMPARE(rig.prompter().count(Kind::Menu), 1);
        QCOMPARE(rig.stored(1, "GRADO").toString(), QStringLiteral("PRIMARIA"));
    }
};

// QTEST_MAIN provides main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestMemberCard)
#include "tst_membercard.moc"
