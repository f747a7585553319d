/*
 * Tests the schools tab against a database seeded with four schools. Cases cover field searches,
 * the kind filter and selected-only view, the bulk kind-code, type and upper-case commands, and
 * the municipality and office menus. Each case builds a fresh fixture, opens SCU and builds the
 * tab. It drives widgets by key clicks or by emitting activated, with prompter answers queued
 * beforehand, then checks the visible names, the count label, the prompter's recorded calls and
 * values read back with SQL. Municipality cases first copy the municipalities database into the
 * installation and may add rows through a separate connection.
 */
#include "SchoolsFixture.h"
#include "common/TextFile.h"
#include "schools/SchoolsTab.h"
#include "support/FixedClock.h"
#include "ui_SchoolsTab.h"

using Kind = FakePrompter::Kind;

namespace {

enum class Input { Typed, Chosen }; // key releases in the box, or a choice in the chooser

// Shared by both rows of nothingSelectedWarns, where the kind-code command and the type menu must
// give this same warning.
const QString kSelectionCaption = QStringLiteral("Zelva: verifica scuole selezionate");
const QString kSelectionText = QStringLiteral("Seleziona uno o più scuole.");

} // namespace

Q_DECLARE_METATYPE(Input)

// Tab "3. Scuole" on a real database: searches, kind filter and selection, bulk changes and
// the lookup menus.
class TestSchools : public QObject {
    Q_OBJECT

    std::unique_ptr<SchoolsFixture> fx;
    std::unique_ptr<SchoolsTab> tab;

    Ui::SchoolsTab& ui() { return tab->ui(); }
    Dataset& scu() { return fx->dm->SCU; }
    QStringList names() { return SchoolsFixture::column(scu(), "NOME"); }

    void open() {
        fx->dm->openBase(scu());
        tab = std::make_unique<SchoolsTab>(*fx->context);
        tab->ContaScuole();
    }
    // Setting the index alone does not emit activated, so the signal is emitted by hand to act
    // like a user's choice. If the item is missing, QVERIFY2 records the failure and returns from
    // this helper only.
    void choose(QComboBox* box, const QString& item) {
        const int index = box->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Each id is located first so that the bookmark taken is that school's row. A failed locate
    // fails the test.
    void selectSchools(const QList<int>& ids) {
        for (const int id : ids) {
            QVERIFY(scu().locate({"ID"}, {id}));
            scu().selection().select(scu().bookmark());
        }
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init() {
        fx = std::make_unique<SchoolsFixture>();
        // Codes C, S, P and A give each kind-filter item exactly one school.
        fx->addSchool(1, "C", "IC MODENA 1",
                      {{"TIPO", "IC"},
                       {"COMUNE", "MODENA"},
                       {"MAIL", "ic1@scuole.example.org"},
                       {"TEL", "059111"},
                       {"DS", "ROSSI MARIO"}});
        // The type is padded with spaces, yet the type menu lists it as "LICEO", so values are
        // trimmed.
        fx->addSchool(2, "S", "LICEO L'ARIOSTO",
                      {{"TIPO", " LICEO "},
                       {"COMUNE", "MARANELLO"},
                       {"MAIL", "ariosto@example.org"},
                       {"TEL", "0536222"}});
        // The lower-case name with double quotes is the one the upper-case command changes.
        fx->addSchool(3, "P", "scuola \"san carlo\"",
                      {{"TIPO", "PARITARIA"}, {"COMUNE", "MIRANDOLA"}, {"TEL", "059333"}});
        // School 4 has no mail, phone or head, and shares type IC with school 1.
        fx->addSchool(4, "A", "CPIA MODENA", {{"TIPO", "IC"}, {"COMUNE", "MODENA"}});
    }
    void cleanup() {
        tab.reset();
        fx.reset();
    }

    void search_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Input>("input");
        QTest::addColumn<QStringList>("expected");
        // Typed "mo" becomes "MO" and matches MODENA for schools 1 and 4, but not MARANELLO or
        // MIRANDOLA.
        QTest::newRow("typed lower case, Comune: upper-cased")
            << "Comune"
            << "mo" << Input::Typed << QStringList{"IC MODENA 1", "CPIA MODENA"};
        QTest::newRow("chosen Comune: text as typed finds nothing")
            << "Comune"
            << "mo" << Input::Chosen << QStringList{};
        // For E-mail the typed text is lower-cased, so "IC" finds ic1@…, while a chosen item keeps
        // "IC" and finds nothing.
        QTest::newRow("typed upper case, E-mail: lower-cased")
            << "E-mail"
            << "IC" << Input::Typed << QStringList{"IC MODENA 1"};
        QTest::newRow("chosen E-mail: as typed") << "E-mail"
                                                 << "IC" << Input::Chosen << QStringList{};
        // "059" matches 059111 and 059333 but not 0536222.
        QTest::newRow("Telefono: the digits as typed")
            << "Telefono"
            << "059" << Input::Typed << QStringList{"IC MODENA 1", "scuola \"san carlo\""};
        QTest::newRow("a quote stands for itself")
            << "Istituto (alias)"
            << "liceo l'" << Input::Typed << QStringList{"LICEO L'ARIOSTO"};
        // Both names contain MODENA but neither begins with it, so the search matches prefixes
        // only.
        QTest::newRow("a prefix, not a part") << "Istituto (alias)"
                                              << "modena" << Input::Typed << QStringList{};
        QTest::newRow("Dirigente Scolastico")
            << "Dirigente Scolastico"
            << "ros" << Input::Typed << QStringList{"IC MODENA 1"};
    }
    // In the typed path the index is set without emitting activated, so only the key clicks
    // search. In the chosen path the text comes first and the emitted activated signal then runs
    // the search.
    void search() {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(Input, input);
        QFETCH(QStringList, expected);
        open();
        if (input == Input::Typed) {
            ui().cbCercaScuola->setCurrentIndex(ui().cbCercaScuola->findText(item));
            QTest::keyClicks(ui().eCercaScuola, text);
        } else {
            ui().eCercaScuola->setText(text);
            choose(ui().cbCercaScuola, item);
        }
        QCOMPARE(names(), expected);
        QCOMPARE(ui().LabelNumScuole->text(), QString::number(expected.size()));
    }

    // Typed "mo" matches two schools after upper-casing. Activating Comune again applies "mo" as
    // it stands and matches none.
    void choosingTheFieldAgainUsesTheTextAsTyped() {
        open();
        ui().cbCercaScuola->setCurrentIndex(ui().cbCercaScuola->findText("Comune"));
        QTest::keyClicks(ui().eCercaScuola, "mo");
        QCOMPARE(scu().recordCount(), 2);
        choose(ui().cbCercaScuola, "Comune");
        QCOMPARE(scu().recordCount(), 0);
        QCOMPARE(ui().LabelNumScuole->text(), QStringLiteral("0"));
    }

    // Erasing the two letters shows all four schools and puts the cursor on record 1. The clear
    // button then empties the box and keeps all four.
    void erasingTheTextShowsAllAndMovesToTheFirst() {
        open();
        ui().cbCercaScuola->setCurrentIndex(ui().cbCercaScuola->findText("Comune"));
        QTest::keyClicks(ui().eCercaScuola, "MO");
        QCOMPARE(scu().recordCount(), 2);
        scu().last();
        QTest::keyClick(ui().eCercaScuola, Qt::Key_Backspace);
        QTest::keyClick(ui().eCercaScuola, Qt::Key_Backspace);
        QCOMPARE(scu().recordCount(), 4);
        QCOMPARE(scu().recNo(), 1);
        QCOMPARE(ui().LabelNumScuole->text(), QStringLiteral("4"));
        QTest::keyClicks(ui().eCercaScuola, "MA");
        ui().bAzzeraCercaScuole->click();
        QVERIFY(ui().eCercaScuola->text().isEmpty());
        QCOMPARE(scu().recordCount(), 4);
    }

    // Names, municipalities, addresses and people are not cut short, at the first look as
    // after "|=|".
    void columnsShowTheSchoolsWhole() {
        // Every visible value of each field must fit its column with at least 8 more pixels, first
        // as the tab opens and again after the autosize button.
        open();
        DataGrid* grid = ui().DBGridSCU;
        const QFontMetrics metrics(grid->font());
        // The false pass checks the widths at first opening; the true pass clicks autosize first.
        for (const bool refitted : {false, true}) {
            if (refitted)
                ui().bAutosizeDBScuole->click();
            for (const char* field : {"NOME", "TIPO", "COMUNE", "MAIL", "TEL", "DS"}) {
                const int width = grid->columnWidth(grid->datasetModel()->columnOf(field));
                for (const QString& value : SchoolsFixture::column(scu(), field))
                    QVERIFY2(width >= metrics.horizontalAdvance(value) + 8, qPrintable(value));
            }
        }
    }

    void kindFilter_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("expected");
        // "TUTTE" lists every school ordered by name, with the lower-case name last.
        QTest::newRow("all, by name")
            << "TUTTE"
            << QStringList{"CPIA MODENA", "IC MODENA 1", "LICEO L'ARIOSTO", "scuola \"san carlo\""};
        QTest::newRow("comprehensive") << "COMPRENSIVI = C" << QStringList{"IC MODENA 1"};
        QTest::newRow("upper secondary") << "SUPERIORI = S" << QStringList{"LICEO L'ARIOSTO"};
        QTest::newRow("private") << "PARITARIE = P" << QStringList{"scuola \"san carlo\""};
        QTest::newRow("adults") << "CPIA = A" << QStringList{"CPIA MODENA"};
    }
    // A search is typed first to show that choosing a kind empties the search box and leaves the
    // dataset unfiltered.
    void kindFilter() {
        QFETCH(QString, item);
        QFETCH(QStringList, expected);
        open();
        ui().cbCercaScuola->setCurrentIndex(0);
        QTest::keyClicks(ui().eCercaScuola, "MA");
        choose(ui().cbFiltroScuole, item);
        QVERIFY(ui().eCercaScuola->text().isEmpty());
        QVERIFY(!scu().isFiltered());
        QCOMPARE(names(), expected);
        QCOMPARE(ui().LabelNumScuole->text(), QString::number(expected.size()));
    }

    // The shown names are sorted before comparing, so only which schools appear is checked, not
    // their order.
    void selectedSchoolsOnly() {
        open();
        selectSchools({2, 4});
        choose(ui().cbFiltroScuole, "SELEZIONATE");
        QStringList shown = names();
        shown.sort();
        QCOMPARE(shown, (QStringList{"CPIA MODENA", "LICEO L'ARIOSTO"}));
        QCOMPARE(ui().LabelNumScuole->text(), QStringLiteral("2"));
        QVERIFY(fx->prompter.calls().isEmpty());
    }

    // Trace: kind C shows school 1, and searching Comune for "X" then shows none. Choosing
    // SELEZIONATE with nothing selected warns once and brings back the kind-C list with the search
    // box empty.
    void selectedWithNothingSelectedWarnsAndKeepsTheList() {
        open();
        choose(ui().cbFiltroScuole, "COMPRENSIVI = C");
        choose(ui().cbCercaScuola, "Comune");
        QTest::keyClicks(ui().eCercaScuola, "X");
        QCOMPARE(scu().recordCount(), 0);
        choose(ui().cbFiltroScuole, "SELEZIONATE");
        QCOMPARE(fx->prompter.count(Kind::Warning), 1);
        QCOMPARE(fx->prompter.last().caption, QStringLiteral("Zelva: controllo selezione"));
        QCOMPARE(fx->prompter.last().text, QStringLiteral("Seleziona almeno una scuola"));
        QCOMPARE(names(), QStringList{"IC MODENA 1"}); // the loaded list, search switched off
        QVERIFY(ui().eCercaScuola->text().isEmpty());
        QCOMPARE(ui().LabelNumScuole->text(), QStringLiteral("1"));
    }

    void kindCodeOnTheSelectedSchools_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("message");
        // An empty item stores null rather than an empty string, and the message says the code was
        // cleared.
        QTest::newRow("empty item clears")
            << "" << QVariant() << "Codice cancellato su 2 scuole selezionate.";
        QTest::newRow("upper secondary")
            << "S = Superiore" << QVariant("S") << "Codice S inserito su 2 scuole selezionate.";
    }
    // Schools 1 and 3 are selected while the cursor sits on row 2. Afterwards both hold the code,
    // school 4 keeps A, and the cursor stays on row 2. The selection is reduced to that current
    // row and cached updates are off.
    void kindCodeOnTheSelectedSchools() {
        QFETCH(QString, item);
        QFETCH(QVariant, code);
        QFETCH(QString, message);
        open();
        selectSchools({1, 3});
        scu().setRecNo(2);
        const RowId current = scu().bookmark();
        choose(ui().cbCodScuola, item);
        for (const int id : {1, 3})
            QCOMPARE(fx->scalar("SELECT COD FROM SCU WHERE ID = ?", {id}).toString(),
                     code.toString());
        // toString hides the difference between null and empty, so this checks that school 1's
        // code is null exactly when the expected code is.
        QVERIFY(fx->scalar("SELECT COD FROM SCU WHERE ID = 1").isNull() == code.isNull());
        QCOMPARE(fx->scalar("SELECT COD FROM SCU WHERE ID = 4").toString(), QStringLiteral("A"));
        QCOMPARE(scu().recNo(), 2);
        QCOMPARE(scu().selection().ids(), std::vector<RowId>{current});
        QVERIFY(!scu().cachedUpdates());
        QCOMPARE(fx->prompter.last().kind, Kind::Information);
        QCOMPARE(fx->prompter.last().text, message);
    }

    // The selection is what the grid shows: a school the search hid left it, keeps its code,
    // and the search stays.
    void kindCodeGoesToTheSelectedSchoolsShown() {
        // Schools 1 and 2 are selected, then the search for MA leaves only school 2 visible. The
        // code goes to school 2 alone, school 1 keeps C, the search and count stay as they were,
        // and the single message uses the singular form.
        open();
        selectSchools({1, 2});
        choose(ui().cbCercaScuola, "Comune");
        QTest::keyClicks(ui().eCercaScuola, "MA");
        QCOMPARE(names(), QStringList{"LICEO L'ARIOSTO"});
        const RowId shown = scu().bookmark();
        choose(ui().cbCodScuola, "P = Paritaria");

        QCOMPARE(fx->scalar("SELECT COD FROM SCU WHERE ID = 2").toString(), QStringLiteral("P"));
        QCOMPARE(fx->scalar("SELECT COD FROM SCU WHERE ID = 1").toString(), QStringLiteral("C"));
        QCOMPARE(ui().eCercaScuola->text(), QStringLiteral("MA"));
        QCOMPARE(names(), QStringList{"LICEO L'ARIOSTO"});
        QCOMPARE(ui().LabelNumScuole->text(), QStringLiteral("1"));
        QCOMPARE(scu().selection().ids(), std::vector<RowId>{shown});
        QCOMPARE(fx->prompter.calls().size(), 1);
        QCOMPARE(fx->prompter.last().caption, QStringLiteral("Zelva: codice scuole"));
        QCOMPARE(fx->prompter.last().text,
                 QStringLiteral("Codice P inserito su 1 scuola selezionata."));
    }

    void nothingSelectedWarns_data() {
        QTest::addColumn<bool>("typeMenu");
        QTest::newRow("kind code") << false;
        QTest::newRow("type menu") << true;
    }
    // Both commands refuse with the shared warning when no school is selected. The count of 2 is
    // schools 1 and 3 from init, so neither command wrote anything, although PARITARIA was queued
    // for the type menu.
    void nothingSelectedWarns() {
        QFETCH(bool, typeMenu);
        open();
        if (typeMenu) {
            fx->prompter.answerText("PARITARIA");
            ui().bTipo->click();
        } else {
            choose(ui().cbCodScuola, "C = Comprensivo");
        }
        QCOMPARE(fx->prompter.last().kind, Kind::Warning);
        QCOMPARE(fx->prompter.last().caption, kSelectionCaption);
        QCOMPARE(fx->prompter.last().text, kSelectionText);
        QCOMPARE(
            fx->scalar("SELECT COUNT(*) FROM SCU WHERE COD = 'C' OR TIPO = 'PARITARIA'").toInt(),
            2);
    }

    // With schools 1 and 2 selected and the cursor on row 3, the menu lists CANCELLA followed by
    // the distinct trimmed types. Choosing PARITARIA gives it to both, for three rows with school
    // 3. The cursor stays and the selection shrinks to the current row.
    void typeMenuOffersTheTypesInUseAndSetsTheSelected() {
        open();
        selectSchools({1, 2});
        scu().setRecNo(3);
        const RowId current = scu().bookmark();
        fx->prompter.answerText("PARITARIA");
        ui().bTipo->click();
        QCOMPARE(fx->prompter.lastMenuEntries,
                 (QStringList{"CANCELLA", "IC", "LICEO", "PARITARIA"}));
        QCOMPARE(fx->scalar("SELECT COUNT(*) FROM SCU WHERE TIPO = 'PARITARIA'").toInt(), 3);
        QCOMPARE(scu().bookmark(), current);
        QCOMPARE(scu().selection().ids(), std::vector<RowId>{current});

        // CANCELLA then sets the type of the newly selected school 1 to null.
        scu().selection().clear();
        selectSchools({1});
        fx->prompter.answerText("CANCELLA");
        ui().bTipo->click();
        QVERIFY(fx->scalar("SELECT TIPO FROM SCU WHERE ID = 1").isNull());
    }

    // With no schools the type button shows a plain message and never opens a menu.
    void typeMenuOfAnEmptyRegister() {
        fx->dm->FQ.execSql("DELETE FROM SCU");
        open();
        ui().bTipo->click();
        QCOMPARE(fx->prompter.last().kind, Kind::Message);
        QCOMPARE(fx->prompter.last().text, QStringLiteral("La tabella scuole è vuota."));
        QCOMPARE(fx->prompter.count(Kind::Menu), 0);
    }

    void upperCaseNamesLoseTheirDoubleQuotes_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Yes upper-cases school 3 and removes its double quotes, while the apostrophe in school 2's
    // name stays. The grid shows the stored name in either case.
    void upperCaseNamesLoseTheirDoubleQuotes() {
        QFETCH(bool, confirm);
        open();
        confirm ? fx->prompter.answerYes() : fx->prompter.answerNo();
        ui().bUppercaseDenIst->click();
        QCOMPARE(fx->prompter.last().caption, QStringLiteral("Zelva: conferma modifiche"));
        QCOMPARE(fx->prompter.last().text,
                 QStringLiteral("Trasformare tutte le denominazioni degli istituti in maiuscolo "
                                "e togliere le virgolette?"));
        QCOMPARE(fx->scalar("SELECT NOME FROM SCU WHERE ID = 3").toString(),
                 confirm ? QStringLiteral("SCUOLA SAN CARLO")
                         : QStringLiteral("scuola \"san carlo\""));
        QCOMPARE(fx->scalar("SELECT NOME FROM SCU WHERE ID = 2").toString(),
                 QStringLiteral("LICEO L'ARIOSTO"));
        QVERIFY(names().contains(confirm ? "SCUOLA SAN CARLO" : "scuola \"san carlo\""));
    }

    // The added rows test the menu's handling of a padded duplicate of an existing name, a blank
    // name, a mixed-case name and a name from another province.
    void municipalityMenuOfTheHomeProvince() {
        fx->installComuni();
        Connection comuni("comuni-fixture");
        comuni.setTarget(fx->installation->comuniTarget());
        comuni.connect();
        const QString insert = "INSERT INTO COM (COMUNE, CODCOM, PROV) VALUES (?, ?, ?)";
        // The execute calls go through a separate connection, which is closed before the tab
        // opens.
        comuni.execute(insert, {"  CARPI ", "Y001", "MO"}); // CARPI is there already
        comuni.execute(insert, {"", "Y002", "MO"});
        comuni.execute(insert, {"Zocca di sotto", "Y003", "MO"});
        comuni.execute(insert, {"ALTROVE", "Y004", "BO"});
        comuni.disconnect();
        open();
        QVERIFY(scu().locate({"ID"}, {2}));

        fx->prompter.answerText("CARPI (MO)");
        ui().bComuneIstituto->click();
        const QStringList entries = fx->prompter.lastMenuEntries;
        // CANCELLA comes first. The padded CARPI appears once, the blank name and the other
        // province's row are left out, and the mixed-case name keeps its case and sits right after
        // ZOCCA.
        QCOMPARE(entries.value(0), QStringLiteral("CANCELLA"));
        QCOMPARE(entries.count("CARPI (MO)"), 1);
        QVERIFY(entries.contains("MODENA (MO)") && entries.contains("ZOCCA (MO)"));
        QVERIFY(!entries.contains("ALTROVE (BO)") && !entries.contains(" (MO)"));
        QCOMPARE(entries.indexOf("Zocca di sotto (MO)"), entries.indexOf("ZOCCA (MO)") + 1);
        QCOMPARE(entries.size(), 1 + 47 + 1);
        // The province suffix is not stored: choosing "CARPI (MO)" writes just CARPI.
        QCOMPARE(fx->scalar("SELECT COMUNE FROM SCU WHERE ID = 2").toString(),
                 QStringLiteral("CARPI"));
        // The municipalities dataset stays whole for the fiscal-code operations.
        QVERIFY(fx->dm->COMUNI.isActive() && fx->dm->COMUNI.locate({"COMUNE"}, {"ALTROVE"}));

        // CANCELLA sets the school's municipality to null.
        fx->prompter.answerText("CANCELLA");
        ui().bComuneIstituto->click();
        QVERIFY(fx->scalar("SELECT COMUNE FROM SCU WHERE ID = 2").isNull());
    }

    // The municipalities database keeps every municipality of Como since 1861: the menu
    // offers the 147 that exist today, not the 172 that ceased.
    void municipalityMenuOffersCurrentMunicipalitiesOnly() {
        // The fixed clock sets the current date that decides which municipalities count as
        // existing.
        const FixedClock clock;
        fx->installComuni();
        fx->settings->ini().writeString(Installation::kSection, Installation::kHomeProvince, "CO");
        open();
        // Cancelling only closes the menu, so the test can inspect its entries without anything
        // being written.
        fx->prompter.answerCancel();
        ui().bComuneIstituto->click();
        const QStringList entries = fx->prompter.lastMenuEntries;
        QCOMPARE(entries.size(), 1 + 147);
        QVERIFY(entries.contains("COMO (CO)") && entries.contains("BELLAGIO (CO)"));
        QVERIFY(!entries.contains("ABBADIA SOPRA ADDA (CO)")); // ceased in 1928
        QCOMPARE(entries.count("BELLAGIO (CO)"), 1);           // its old code ceased in 2014
    }

    // SCU.COMUNE holds 30 Windows-1252 characters: a longer name, or one with other letters,
    // is refused with the reason and nothing is written.
    void municipalityNameTheColumnCannotHold_data() {
        QTest::addColumn<QString>("entry");
        // The province is taken from the entry: "DUINO AURISINA-DEVIN NABREŽINA (TS)".right(3) is
        // "TS)", and left(2) gives "TS".
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("warning");
        QTest::newRow("30 letters with a Windows-1252 one") << "DUINO AURISINA-DEVIN NABREŽINA (TS)"
                                                            << "DUINO AURISINA-DEVIN NABREŽINA"
                                                            << "";
        QTest::newRow("33 letters")
            << "SAN FLORIANO DEL COLLIO-ŠTEVERJAN (GO)"
            << ""
            << "Il nome del comune * SAN FLORIANO DEL COLLIO-ŠTEVERJAN * è lungo 33 caratteri, "
               "ma il comune della scuola ne può contenere al massimo 30: non è stato "
               "inserito.\nScrivilo in forma abbreviata nel campo Comune.";
        QTest::newRow("a letter outside Windows-1252")
            << "ČEDAD (GO)"
            << ""
            << "Il nome del comune * ČEDAD * contiene lettere (Č) che il database delle scuole "
               "non può memorizzare: non è stato inserito.\nScrivilo nel campo Comune senza "
               "quelle lettere.";
    }
    void municipalityNameTheColumnCannotHold() {
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        QFETCH(QString, warning);
        fx->installComuni();
        Connection comuni("comuni-fixture");
        comuni.setTarget(fx->installation->comuniTarget());
        comuni.connect();
        // The ČEDAD row is added so that this province's menu contains the entry with a letter
        // outside Windows-1252.
        comuni.execute("INSERT INTO COM (COMUNE, CODCOM, PROV) VALUES (?, ?, ?)",
                       {QStringLiteral("ČEDAD"), "Y001", "GO"});
        comuni.disconnect();
        fx->settings->ini().writeString(Installation::kSection, Installation::kHomeProvince,
                                        entry.right(3).left(2));
        open();
        QVERIFY(scu().locate({"ID"}, {2}));

        fx->prompter.answerText(entry);
        ui().bComuneIstituto->click();
        QVERIFY(fx->prompter.lastMenuEntries.contains(entry));
        // A refused name shows the warning, leaves MARANELLO in place and does not leave the
        // dataset editing. An accepted name is stored without its province, and the menu is the
        // only prompt.
        if (stored.isEmpty()) {
            QCOMPARE(fx->prompter.last().kind, Kind::Warning);
            QCOMPARE(fx->prompter.last().caption, QStringLiteral("Zelva: comune della scuola"));
            QCOMPARE(fx->prompter.last().text, warning);
            QCOMPARE(fx->scalar("SELECT COMUNE FROM SCU WHERE ID = 2").toString(),
                     QStringLiteral("MARANELLO"));
            QVERIFY(!scu().isEditing());
        } else {
            QCOMPARE(fx->prompter.calls().size(), 1);
            QCOMPARE(fx->scalar("SELECT COMUNE FROM SCU WHERE ID = 2").toString(), stored);
        }
    }

    // "Comune..." and "Ufficio..." act on the school shown: with none shown they are off.
    void currentSchoolCommandsNeedASchoolShown() {
        // Trace: both buttons are on with schools shown and off when the search "X" shows none.
        // The clear button turns them back on, applyProfile(false) turns them off, and an empty
        // table shown through TUTTE turns them off again. No prompt appears along the way.
        open();
        const auto enabled = [this] {
            return ui().bComuneIstituto->isEnabled() && ui().bMenuUfficio->isEnabled();
        };
        const auto disabled = [this] {
            return !ui().bComuneIstituto->isEnabled() && !ui().bMenuUfficio->isEnabled();
        };
        QVERIFY(enabled());
        choose(ui().cbCercaScuola, "Comune");
        QTest::keyClicks(ui().eCercaScuola, "X");
        QCOMPARE(scu().recordCount(), 0);
        QVERIFY(disabled());
        ui().bAzzeraCercaScuole->click();
        QVERIFY(enabled());
        tab->applyProfile(false);
        QVERIFY(disabled());
        tab->applyProfile(true);
        fx->dm->FQ.execSql("DELETE FROM SCU");
        choose(ui().cbFiltroScuole, "TUTTE");
        QVERIFY(disabled());
        QVERIFY(fx->prompter.calls().isEmpty());
    }

    // With an empty home province the menu has no municipalities, so a message is shown and no
    // menu opens.
    void municipalityMenuWithoutMunicipalities() {
        fx->installComuni();
        fx->settings->ini().writeString(Installation::kSection, Installation::kHomeProvince, "");
        open();
        ui().bComuneIstituto->click();
        QCOMPARE(fx->prompter.last().kind, Kind::Message);
        QCOMPARE(fx->prompter.last().text, QStringLiteral("La tabella comuni è vuota."));
        QCOMPARE(fx->prompter.count(Kind::Menu), 0);
    }

    // A missing office file gives exactly one warning and nothing else.
    void officeMenuWithoutTheFile() {
        open();
        ui().bMenuUfficio->click();
        QCOMPARE(fx->prompter.calls().size(), 1);
        QCOMPARE(fx->prompter.last().kind, Kind::Warning);
        QCOMPARE(fx->prompter.last().caption, QStringLiteral("Zelva: controllo file"));
        QCOMPARE(fx->prompter.last().text,
                 QStringLiteral("Il file denominato *ZelvaUfficio* non è presente nella cartella "
                                "*Zelvano_Allegati*."));
    }

    void officeMenuFromTheFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        // The list the two encodings must both give: CANCELLA first, then the lines sorted, with
        // the lower-case and upper-case BETA kept as separate entries.
        const QStringList offices{"CANCELLA", "istituto beta", "ISTITUTO BETA", "ISTITUTO ÈLITE",
                                  "ISTITUTO ZETA"};
        QTest::newRow("Windows-1252, CRLF, last line ended")
            << QByteArray(
                   "ISTITUTO ZETA\r\nistituto beta\r\nISTITUTO \xc8LITE\r\nISTITUTO BETA\r\n")
            << offices;
        QTest::newRow("UTF-8 with byte-order mark, LF, last line open")
            << QByteArray(
                   "\xef\xbb\xbfISTITUTO ZETA\nistituto beta\nISTITUTO \xc3\x88LITE\nISTITUTO BETA")
            << offices;
        // Building the QByteArray from the array size keeps the embedded NUL, which the const
        // char* constructor would cut at, and sizeof odd - 1 drops only the terminating NUL.
        static const char odd[] = "\r\n  \r\nUFFICIO \x81\x00X\r\n\r\n";
        // Blank and space-only lines give no entry, while the NUL stays inside the one remaining
        // entry.
        QTest::newRow("undefined bytes, NUL, blank lines")
            << QByteArray(odd, sizeof odd - 1)
            << QStringList{"CANCELLA", QString::fromUtf8("UFFICIO \xc2\x81") + QChar(0) + "X"};
    }
    // The file is written into Zelvano_Allegati before the tab opens, and the menu is cancelled so
    // that only its entries are compared.
    void officeMenuFromTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        QDir(fx->appPath).mkpath("Zelvano_Allegati");
        writeFileAtomically(fx->appPath + "Zelvano_Allegati/ZelvaUfficio.txt", bytes);
        open();
        fx->prompter.answerCancel();
        ui().bMenuUfficio->click();
        QCOMPARE(fx->prompter.lastMenuEntries, entries);
    }

    // The chosen line is stored in school 4's UFF column, and CANCELLA sets it back to null.
    void officeChoiceIsSaved() {
        QDir(fx->appPath).mkpath("Zelvano_Allegati");
        writeFileAtomically(fx->appPath + "Zelvano_Allegati/ZelvaUfficio.txt",
                            "ISTITUTO ALFA\r\nISTITUTO BETA\r\n");
        open();
        QVERIFY(scu().locate({"ID"}, {4}));
        fx->prompter.answerText("ISTITUTO BETA");
        ui().bMenuUfficio->click();
        QCOMPARE(fx->scalar("SELECT UFF FROM SCU WHERE ID = 4").toString(),
                 QStringLiteral("ISTITUTO BETA"));
        fx->prompter.answerText("CANCELLA");
        ui().bMenuUfficio->click();
        QVERIFY(fx->scalar("SELECT UFF FROM SCU WHERE ID = 4").isNull());
    }
};

// QTEST_MAIN provides main for this test, and the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestSchools)
#include "tst_schools.moc"
