/*
 * Tests of the members table module, driven through the real window over a fixture of twelve
 * members. init() builds a fresh ShellRig for each test, adds an administrator, loads the fixture,
 * starts and logs in, then finds the MembersTableModule among the window's modules; cleanup()
 * destroys the rig, so no test sees another's filters or selection. The helpers read the shown
 * rows by position from the ISC dataset, type into the search box key by key, and select members
 * by ID through the dataset's selection. The tests cover filter menu tags, search case rules,
 * grade checkboxes, change-date filters, selection commands, column groups and the reset after
 * logout.
 */
#include "../app/ShellRig.h"
#include "MembersFixture.h"
#include "datawidgets/DataGrid.h"
#include "members/MemberFilters.h"
#include "members/MembersTableModule.h"
#include "widgets/DateField.h"
#include "widgets/DropDownComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>

using Kind = FakePrompter::Kind;
using IdSet = QSet<int>;

// The members table on a fixture of awkward rows, driven through the real window.
class TestMembersTable : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellRig> rig;
    // Set by init() from the window's modules; the tests reach the grid and filter menu through
    // it.
    MembersTableModule* table = nullptr;

    // Looks up a named child of the main window; qFatal aborts the run, so a renamed widget fails
    // loudly instead of a null pointer being dereferenced.
    template <typename T> T* widget(const char* name) {
        T* w = rig->window->findChild<T*>(name);
        if (!w)
            qFatal("missing widget %s", name);
        return w;
    }
    Dataset& isc() { return rig->dm->ISC; }
    // Collects the ID of every shown row into a set, so comparisons ignore row order.
    IdSet shownIds() {
        IdSet ids;
        for (int p = 0; p < isc().recordCount(); ++p)
            ids.insert(isc().valueAt(p, isc().fieldIndex("ID")).toInt());
        return ids;
    }
    // Keeps row order, for the tests that check sorting.
    QStringList shownSurnames() {
        QStringList surnames;
        for (int p = 0; p < isc().recordCount(); ++p)
            surnames << isc().valueAt(p, isc().fieldIndex("COGN")).toString();
        return surnames;
    }
    // Text of the members count label, which reads "..." when no count is shown.
    QString count() { return widget<QLabel>("LabelNumIscritti")->text(); }
    QString filterLabel() { return widget<QLabel>("LabelSelezione")->text(); }
    // The chooser is filled only when its popup is about to show (it has one item before), so this
    // call comes before picking an entry past 0. Each character is sent as a separate key event,
    // as if typed.
    void search(int entry, const QString& text) {
        auto* chooser = widget<DropDownComboBox>("cbCercaIscritto");
        chooser->aboutToShowPopup();
        chooser->setCurrentIndex(entry);
        auto* box = widget<QLineEdit>("eCercaIscritto");
        box->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // For an empty search, a Backspace on the cleared box delivers the empty text as typed
        // input.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
    }
    // Maps IDs to row identifiers among the shown rows only, then selects them in one call; IDs
    // not shown are ignored.
    void selectRows(const QList<int>& ids) {
        const IdSet chosen(ids.begin(), ids.end());
        std::vector<RowId> rows;
        for (int p = 0; p < isc().recordCount(); ++p) {
            if (chosen.contains(isc().valueAt(p, isc().fieldIndex("ID")).toInt()))
                rows.push_back(isc().rowIdAt(p));
        }
        isc().selection().selectMany(rows);
    }

private slots:
    // Italian locale for every test, which the dd/MM/yyyy date in the enrolled-by-date label
    // relies on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Order matters: the user and the fixture go into the database before start() and login.
    void init() {
        rig = std::make_unique<ShellRig>();
        rig->addUser("admin", "pw", "A");
        addMembersFixture(rig->db.target());
        rig->start();
        rig->login("admin", "pw");
        for (ShellModule* m : rig->window->modules()) {
            if (auto* t = dynamic_cast<MembersTableModule*>(m))
                table = t;
        }
        // Fails the test at once when the window has no members table module.
        QVERIFY(table);
    }
    // Destroying the rig after each test means the next init() starts from a new window and
    // database.
    void cleanup() { rig.reset(); }

    // After login: all twelve members counted, Radio1 set, contact columns visible, CF hidden,
    // COGN 150 wide, 41 columns in the model.
    void afterLoginAllMembersAreCountedWithTheContactColumns() {
        QCOMPARE(count(), QStringLiteral("12"));
        QVERIFY(widget<QRadioButton>("Radio1")->isChecked());
        DataGrid* grid = table->grid();
        QVERIFY(grid->isColumnVisible("PAGANTE"));
        QVERIFY(!grid->isColumnVisible("CF"));
        QCOMPARE(grid->columnWidth(grid->datasetModel()->columnOf("COGN")), 150);
        QCOMPARE(grid->model()->columnCount(), 41);
        QCOMPARE(grid->model()->index(0, grid->datasetModel()->columnOf("PSW")).data().toString(),
                 QString()); // the first member (empty surname) has no password
    }

    // Names, numbers, addresses and schools are not cut short when the columns are fitted,
    // at login as by "|=|".
    void contactColumnsShowTheirValuesWhole() {
        DataGrid* grid = table->grid();
        const QFontMetrics metrics(grid->font());
        // Checked twice: as login leaves the grid, then after the "|=|" button refits the columns.
        for (const bool refitted : {false, true}) {
            if (refitted)
                widget<QToolButton>("bAutoSizeDBGridISC")->click();
            for (const char* field : {"NOME", "EMAIL", "SEDE", "CELL"}) {
                const int width = grid->columnWidth(grid->datasetModel()->columnOf(field));
                for (int p = 0; p < isc().recordCount(); ++p) {
                    const QString value = isc().valueAt(p, isc().fieldIndex(field)).toString();
                    // Each column must hold its widest value plus 8 pixels.
                    QVERIFY2(width >= metrics.horizontalAdvance(value) + 8, qPrintable(value));
                }
            }
        }
    }

    // Each tag is the number in a filter menu action's object name, ShowTag<tag>; the expected IDs
    // are the fixture members that action's statement returns.
    void filterMenuStatementsRunAsWritten_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<IdSet>("expected");
        QTest::newRow("INFANZIA") << 1 << IdSet{2, 6};
        QTest::newRow("PRIMARIA") << 2 << IdSet{1, 7};
        QTest::newRow("SEC. I GRADO") << 3 << IdSet{12};
        QTest::newRow("SEC. II GRADO") << 4 << IdSet{5};
        QTest::newRow("TEMPO DETERMINATO: no state means out") << 5 << IdSet{6, 12};
        QTest::newRow("TEMPO INDETERMINATO") << 6 << IdSet{1, 5, 9, 10};
        QTest::newRow("TESORO TUTTI leaves out members without a state")
            << 7 << IdSet{1, 5, 6, 9, 10, 12};
        QTest::newRow("NON TESORO") << 8 << IdSet{2, 7};
        QTest::newRow("ISCRITTI = I also brings non-ATA without a state")
            << 9 << IdSet{1, 2, 5, 7, 10, 12};
        QTest::newRow("FUORI PROVINCIA") << 10 << IdSet{2, 4, 7};
        QTest::newRow("DA FUORI PROVINCIA") << 11 << IdSet{2, 6, 7};
        QTest::newRow("PENSIONATI") << 12 << IdSet{2, 7, 11};
        QTest::newRow("EX ISCRITTI") << 13 << IdSet{3};
        QTest::newRow("DA DEFINIRE") << 14 << IdSet{2, 7, 8, 9};
        QTest::newRow("LISTA 1: an empty label is no label") << 15 << IdSet{1};
        QTest::newRow("LISTA 2") << 16 << IdSet{};
        QTest::newRow("LISTA 3") << 17 << IdSet{2, 7};
        QTest::newRow("PRIVI DI COGNOME") << 23 << IdSet{10};
        QTest::newRow("PRIVI DI E-MAIL VALIDA") << 24 << IdSet{2, 4, 5};
        QTest::newRow("PRIVI DI NOME UTENTE") << 25 << IdSet{2, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("PRIVI DI PASSWORD") << 26 << IdSet{2, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("PRIVI DI DATA DI ISCRIZIONE") << 27 << IdSet{2};
        QTest::newRow("CARTA DOCENTE") << 29 << IdSet{1, 12};
    }
    void filterMenuStatementsRunAsWritten() {
        QFETCH(int, tag);
        QFETCH(IdSet, expected);
        // A search text and chooser entry are set first, so the test can check that running a
        // filter clears them.
        widget<QLineEdit>("eCercaIscritto")->setText("x");
        widget<DropDownComboBox>("cbCercaIscritto")->setCurrentIndex(0);
        // The action is found by object name and triggered as a menu click would.
        table->filterMenu().findChild<QAction*>(QStringLiteral("ShowTag%1").arg(tag))->trigger();
        QCOMPARE(shownIds(), expected);
        QCOMPARE(count(), QString::number(expected.size()));
        // Running a filter switches the option to Radio2, empties the search box, keeps the grid
        // visible and opens no prompt.
        QVERIFY(widget<QRadioButton>("Radio2")->isChecked());
        QVERIFY(widget<QLineEdit>("eCercaIscritto")->text().isEmpty());
        QVERIFY(table->grid()->isVisible());
        QVERIFY(rig->prompter.calls().isEmpty());
    }

    // Clicking bSelezionaIscritti names the list items from the list descriptions; a list without
    // a description keeps its default name.
    void listItemsTakeTheListNamesWhenTheMenuOpens() {
        widget<QToolButton>("bSelezionaIscritti")->click();
        // The menu is hidden again once the click has renamed its items.
        table->filterMenu().hide();
        QCOMPARE(table->filterMenu().findChild<QAction*>("ShowTag15")->text(),
                 QStringLiteral("Rappresentanti"));
        QCOMPARE(table->filterMenu().findChild<QAction*>("ShowTag16")->text(),
                 QStringLiteral("LISTA 2"));
        table->filterMenu().findChild<QAction*>("ShowTag17")->trigger();
        // Triggering list 3 puts its description in the filter label.
        QCOMPARE(filterLabel(), QStringLiteral("Direttivo"));
    }

    // Members enrolled by the chosen date; the label repeats the date, and a null date shows no
    // rows at all.
    void enrolledByTheChosenDate() {
        auto* date = rig->window->findChild<DateField*>("SelectDataIsc");
        date->setNullableDate(QDate(2020, 12, 31));
        table->ShowTag(MemberFilters::kEnrolledByDateTag);
        QCOMPARE(shownIds(), (IdSet{1, 5}));
        QCOMPARE(filterLabel(),
                 QStringLiteral("11. ISCRITTI entro la data selezionata: 31/12/2020"));
        date->setNullableDate(QDate());
        table->ShowTag(MemberFilters::kEnrolledByDateTag);
        QCOMPARE(shownIds(), IdSet{}); // no date, no rows
    }

    // Each option and the reset run their own statements; the reset restores the option's own
    // rows.
    void optionsAndResetUseTheirOwnStatements() {
        widget<QRadioButton>("Radio2")->click();
        QCOMPARE(shownIds(), (IdSet{1, 2, 5, 6, 7, 9, 10, 11, 12}));
        QCOMPARE(filterLabel(), QStringLiteral("ISCRITTI"));
        widget<QToolButton>("bAzzeraCerca")->click();
        QCOMPARE(shownIds(), (IdSet{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12})); // the reset keeps ATA
        QCOMPARE(filterLabel(), QStringLiteral("..."));
        widget<QRadioButton>("Radio3")->click();
        // Radio3 shows 4 and 8, and the reset keeps exactly those two.
        QCOMPARE(shownIds(), (IdSet{4, 8}));
        widget<QToolButton>("bAzzeraCerca")->click();
        QCOMPARE(shownIds(), (IdSet{4, 8}));
        widget<QRadioButton>("Radio1")->click();
        // Radio1 brings back all twelve.
        QCOMPARE(count(), QStringLiteral("12"));
    }

    // Each row gives a chooser index, the text typed and the IDs found, following each field's
    // case rule as the row names state.
    void searchFollowsTheCaseRulesOfEachField_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<IdSet>("expected");
        QTest::newRow("surname in lower case finds capitals only") << 0 << "ro" << IdSet{1, 8};
        QTest::newRow("mixed-case surname is not found") << 0 << "bi" << IdSet{};
        QTest::newRow("e-mail lower-cases the text") << 5 << "MARIO" << IdSet{1};
        QTest::newRow("telephone as typed") << 3 << "059" << IdSet{1};
        QTest::newRow("school anywhere in upper case") << 7 << "modena" << IdSet{1, 12};
        QTest::newRow("notes in either case") << 9 << "r" << IdSet{1, 2};
        QTest::newRow("12th entry searches list 3") << 11 << "d" << IdSet{2, 7};
        QTest::newRow("11th entry searches list 1") << 10 << "R" << IdSet{1};
    }
    void searchFollowsTheCaseRulesOfEachField() {
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(IdSet, expected);
        search(entry, text);
        QCOMPARE(shownIds(), expected);
        QCOMPARE(count(), QString::number(expected.size()));
    }

    // Before its popup the chooser holds one entry; filling it gives twelve, and entries 10 and 11
    // take the described list names.
    void chooserListsDescribedListsOnly() {
        auto* chooser = widget<DropDownComboBox>("cbCercaIscritto");
        QCOMPARE(chooser->count(), 1);
        chooser->aboutToShowPopup();
        QCOMPARE(chooser->count(), 12);
        QCOMPARE(chooser->itemText(10), QStringLiteral("Rappresentanti"));
        QCOMPARE(chooser->itemText(11), QStringLiteral("Direttivo"));
    }

    // After a search and a move to the last row, an empty search shows all twelve members again
    // with the cursor on the first (recNo is 1-based).
    void emptySearchRestoresTheRowsAndGoesToTheFirst() {
        search(0, "ro");
        isc().last();
        search(0, "");
        QCOMPARE(isc().recordCount(), 12);
        QCOMPARE(isc().recNo(), 1);
    }

    // Each list gives the checked state of cb1 to cb4 in order.
    void gradeFilterCodes_data() {
        QTest::addColumn<QList<bool>>("boxes");
        QTest::addColumn<IdSet>("expected");
        QTest::newRow("1030: INFANZIA or MEDIA")
            << QList<bool>{true, false, true, false} << IdSet{2, 6, 9};
        QTest::newRow("1204: with ELEMENTARE")
            << QList<bool>{true, true, false, true} << IdSet{2, 5, 6, 10, 11};
        QTest::newRow("0200") << QList<bool>{false, true, false, false} << IdSet{1, 7};
    }
    // Checks the boxes, runs bEsegui, and expects the rows plus the fixed label of this filter.
    void gradeFilterCodes() {
        QFETCH(QList<bool>, boxes);
        QFETCH(IdSet, expected);
        const char* names[] = {"cb1", "cb2", "cb3", "cb4"};
        for (int i = 0; i < 4; ++i)
            widget<QCheckBox>(names[i])->setChecked(boxes[i]);
        widget<QPushButton>("bEsegui")->click();
        QCOMPARE(shownIds(), expected);
        QCOMPARE(filterLabel(),
                 QStringLiteral("ISCRITTI PER ORDINE DI SCUOLE SELEZIONATE (SENZA ATA)"));
    }

    // With no box checked bEsegui only warns and keeps the twelve rows; bTogglecbOrdine checks
    // every box, then unchecks them all.
    void gradeFilterWithoutBoxesWarns() {
        widget<QPushButton>("bEsegui")->click();
        QCOMPARE(rig->prompter.last().caption, QStringLiteral("Zelva: controllo ordini di scuola"));
        QCOMPARE(rig->prompter.last().text,
                 QStringLiteral("Non ci sono ordini di scuola selezionati"));
        QCOMPARE(isc().recordCount(), 12);
        widget<QToolButton>("bTogglecbOrdine")->click();
        QVERIFY(widget<QCheckBox>("cb4")->isChecked());
        widget<QToolButton>("bTogglecbOrdine")->click();
        QVERIFY(!widget<QCheckBox>("cb1")->isChecked());
    }

    // Sets MODDATA2 directly: members 1 and 2 on the chosen date, member 3 a month later.
    void changeDateFilters() {
        rig->dm->FQ.execSql("UPDATE ISC SET MODDATA2 = '2026-02-01' WHERE ID IN (1, 2)");
        rig->dm->FQ.execSql("UPDATE ISC SET MODDATA2 = '2026-03-01' WHERE ID = 3");
        rig->window->findChild<DateField*>("DataUltimaModifica")
            ->setNullableDate(QDate(2026, 2, 1));
        // bUguale finds the chosen day, bDopo later days and bPrima earlier ones, of which there
        // are none.
        widget<QPushButton>("bUguale")->click();
        QCOMPARE(shownIds(), (IdSet{1, 2}));
        widget<QPushButton>("bDopo")->click();
        QCOMPARE(shownIds(), IdSet{3});
        widget<QPushButton>("bPrima")->click();
        QCOMPARE(shownIds(), IdSet{});
    }

    // From-row-to-end with nothing selected asks for a starting row; bSelezionaTutti selects all
    // when none are selected and clears the selection otherwise.
    void allOrNoneAndFromRowToEnd() {
        widget<QPushButton>("bSelezionaFromRowToEnd")->click();
        QVERIFY(rig->prompter.asked(Kind::Message, "Seleziona la riga da cui partire."));
        widget<QPushButton>("bSelezionaTutti")->click();
        QCOMPARE(isc().selection().count(), 12);
        // Selecting all also moves the cursor to the last row.
        QCOMPARE(isc().recNo(), 12);
        widget<QPushButton>("bSelezionaTutti")->click();
        QVERIFY(isc().selection().isEmpty());
        isc().selection().select(isc().rowIdAt(0));
        widget<QPushButton>("bSelezionaTutti")->click(); // one selected: everything goes
        QVERIFY(isc().selection().isEmpty());
        // Cursor on row 10 with the first row selected: from-row-to-end adds rows 10 to 12 and
        // keeps the first.
        isc().setRecNo(10);
        isc().selection().select(isc().rowIdAt(0));
        widget<QPushButton>("bSelezionaFromRowToEnd")->click();
        QCOMPARE(isc().selection().count(), 4); // row 1 and rows 10..12
    }

    // With nothing selected, bSelezionati keeps all rows but still sets its label; with a
    // selection it shows just those members, sorted by surname, and empties the selection.
    void selectedNarrowsTheRowsAndNothingSelectedKeepsThem() {
        widget<QPushButton>("bSelezionati")->click();
        QCOMPARE(isc().recordCount(), 12);
        QCOMPARE(filterLabel(), QStringLiteral("SELEZIONATI"));
        selectRows({3, 7, 12});
        widget<QPushButton>("bSelezionati")->click();
        QCOMPARE(shownIds(), (IdSet{3, 7, 12}));
        QVERIFY(isc().selection().isEmpty());
        QCOMPARE(shownSurnames(), (QStringList{"CORTI", "VERDI", "VIOLA"}));
    }

    // However many members are selected, "9. SELEZIONATI" shows exactly them in surname
    // order: beyond what one IN list takes, and beyond what one statement takes.
    void aLargeSelectionShowsExactlyTheChosenMembers_data() {
        QTest::addColumn<int>("firstId");
        QTest::addColumn<int>("members");
        QTest::newRow("several IN lists") << 100 << 3200;
        QTest::newRow("more than one statement holds") << 100000 << 9500;
    }
    void aLargeSelectionShowsExactlyTheChosenMembers() {
        QFETCH(int, firstId);
        QFETCH(int, members);
        // Surnames run against the identifiers, so the order must come from the names.
        rig->dm->FQ.execSql(
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN "
                           "WHILE (i < %2) DO BEGIN INSERT INTO ISC (ID, COGN, NOME) "
                           "VALUES (:i, 'C' || (%3 - :i), 'N'); i = i + 1; END END")
                .arg(firstId)
                .arg(firstId + members)
                .arg(3 * (firstId + members)));
        // Re-querying with Radio1 brings the new rows in, since selectRows only sees shown rows.
        widget<QRadioButton>("Radio1")->click();
        QList<int> chosen;
        // IDs divisible by 31 are left out, for example 124 and 155, so the selection has gaps.
        for (int id = firstId; id < firstId + members; ++id) {
            if (id % 31 != 0)
                chosen << id;
        }
        selectRows(chosen);
        // Runs the selected-members filter directly by its tag.
        table->ShowTag(MemberFilters::kSelectedTag);
        QCOMPARE(shownIds(), IdSet(chosen.begin(), chosen.end()));
        // The shown surnames must already be in sorted order.
        QStringList sorted = shownSurnames();
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(shownSurnames(), sorted);
        QCOMPARE(filterLabel(), QStringLiteral("9. SELEZIONATI"));
    }

    // A title click sorts by NOME, so ADA comes first; column groups switch which columns are
    // visible.
    void titleClickSortsAndColumnGroupsShowTheirColumns() {
        table->grid()->titleClicked("NOME");
        QCOMPARE(isc().valueAt(0, isc().fieldIndex("NOME")).toString(), QStringLiteral("ADA"));
        auto* groups = widget<QComboBox>("cbFiltroColonne");
        groups->activated(3); // CREDENZIALI
        QVERIFY(table->grid()->isColumnVisible("USN"));
        QVERIFY(!table->grid()->isColumnVisible("EMAIL"));
        // After the group change the first column is still 150 wide.
        QCOMPARE(table->grid()->columnWidth(0), 150);
        groups->activated(5); // TUTTE
        QVERIFY(table->grid()->isColumnVisible("ID"));
    }

    // The PAGANTE cell's text colour depends on its row: red for member 2, dark green for member
    // 1.
    void cellColoursFollowTheRow() {
        DatasetModel* model = table->grid()->datasetModel();
        isc().locate({"ID"}, {2});
        // locate() moves the cursor, and its position is the model row of the cell checked.
        const int row = isc().currentPosition();
        QCOMPARE(
            model->index(row, model->columnOf("PAGANTE")).data(Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::red)); // no paying flag: red
        isc().locate({"ID"}, {1});
        QCOMPARE(model->index(isc().currentPosition(), model->columnOf("PAGANTE"))
                     .data(Qt::ForegroundRole)
                     .value<QColor>(),
                 QColor(0, 128, 0));
    }

    // A double-click on a row opens the card on the main page control's second page; logging out
    // sets the count back to "...".
    void doubleClickOpensTheCardAndLogoutResetsTheCount() {
        table->grid()->doubleClicked(table->grid()->model()->index(0, 0));
        QCOMPARE(rig->ui().PageControl->currentIndex(), 1);
        rig->ui().bCloseConn->click();
        QCOMPARE(count(), QStringLiteral("..."));
    }

    // Whoever logs in next finds the table as a login leaves it, not the last user's subset.
    void logoutLeavesNoFilterColumnGroupOrOptionBehind_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("search box") << "search";
        QTest::newRow("grade filter") << "grade";
    }
    // One subset is left by either the search box or the grade filter, together with Radio3 and
    // the CREDENZIALI column group.
    void logoutLeavesNoFilterColumnGroupOrOptionBehind() {
        QFETCH(QString, filter);
        if (filter == "search") {
            search(0, "ro");
        } else {
            widget<QCheckBox>("cb2")->setChecked(true);
            widget<QPushButton>("bEsegui")->click();
        }
        QVERIFY(isc().recordCount() < 12);
        widget<QRadioButton>("Radio3")->setChecked(true);
        widget<QComboBox>("cbFiltroColonne")->activated(3); // CREDENZIALI
        rig->ui().bCloseConn->click();
        // Logging in again as the same user must show every default: twelve rows, empty search,
        // Radio1, cb2 unchecked, the first column group and the "..." label.
        rig->login("admin", "pw");
        QCOMPARE(isc().recordCount(), 12);
        QCOMPARE(count(), QStringLiteral("12"));
        QVERIFY(widget<QLineEdit>("eCercaIscritto")->text().isEmpty());
        QVERIFY(widget<QRadioButton>("Radio1")->isChecked());
        QVERIFY(!widget<QCheckBox>("cb2")->isChecked());
        QCOMPARE(widget<QComboBox>("cbFiltroColonne")->currentIndex(), 0);
        QVERIFY(table->grid()->isColumnVisible("EMAIL"));
        QVERIFY(!table->grid()->isColumnVisible("USN"));
        QCOMPARE(filterLabel(), QStringLiteral("..."));
    }

    // The selection is what the operator sees: members a search hides leave it, so
    // "Selezionati" (like every command on the selection) takes the selected members shown.
    void selectedTakesTheSelectedMembersShown_data() {
        // Each row names the gesture made once the search shows only VERDI and VIOLA, and the
        // surnames "Selezionati" must then show.
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << "" << QStringList{"VIOLA"};
        QTest::newRow("plain click") << "click" << QStringList{"VERDI"};
        QTest::newRow("ctrl-click") << "ctrl-click" << QStringList{"VERDI", "VIOLA"};
        QTest::newRow("all or none with none shown selected")
            << "all" << QStringList{"VERDI", "VIOLA"};
    }
    void selectedTakesTheSelectedMembersShown() {
        QFETCH(QString, gesture);
        QFETCH(QStringList, expected);
        DataGrid* grid = table->grid();
        // Clicks the centre of the row's first cell in the grid's viewport, as a real mouse click
        // would.
        const auto clickRow = [grid](int row, Qt::KeyboardModifiers modifiers = {}) {
            const QRect r = grid->visualRect(grid->model()->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, r.center());
        };
        // The window needs a size and must be exposed before visualRect gives usable click
        // positions.
        rig->window->resize(1280, 860);
        rig->ui().PageControl->setCurrentIndex(0);
        QVERIFY(QTest::qWaitForWindowExposed(rig->window.get()));
        clickRow(1);                       // BLU
        clickRow(3, Qt::ControlModifier);  // CORTI
        clickRow(11, Qt::ControlModifier); // VIOLA
        search(0, "V");                    // VERDI, VIOLA
        // The search hides BLU and CORTI, so only VIOLA stays selected.
        QCOMPARE(isc().selection().count(), 1);
        if (gesture == "click" || gesture == "ctrl-click")
            clickRow(0, gesture == "click" ? Qt::NoModifier : Qt::ControlModifier);
        if (gesture == "all") {
            // Deselecting VIOLA leaves none shown selected, so bSelezionaTutti selects both shown
            // rows.
            clickRow(1, Qt::ControlModifier); // VIOLA off: the grid shows none selected
            widget<QPushButton>("bSelezionaTutti")->click();
        }
        // The grid's own selection matches the expected members.
        QCOMPARE(grid->selectionModel()->selectedRows().size(), expected.size());
        // Clearing the search first proves that the hidden members did not come back into the
        // selection.
        search(0, "");
        widget<QPushButton>("bSelezionati")->click();
        QCOMPARE(shownSurnames(), expected);
        QCOMPARE(count(), QString::number(expected.size()));
    }
};

// QTEST_MAIN provides main(), and the moc include is needed for the Q_OBJECT class in this file.
QTEST_MAIN(TestMembersTable)
#include "tst_memberstable.moc"
