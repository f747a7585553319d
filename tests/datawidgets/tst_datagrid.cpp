/*
 * Drives DataGrid and Navigator against a live Dataset whose selection, current row, sort and
 * filter the grid must mirror. Before every test, init builds a fresh TestDatabase, a connection,
 * five ISC rows and a shown grid, and cleanup tears them down, so no test sees another's
 * selection, sort or edits. Assertions read the selection from the dataset by surname and
 * cross-check it against the grid's selection model, so the two must stay in step in both
 * directions.
 */
#include "data/Connection.h"
#include "data/Dataset.h"
#include "datawidgets/DataGrid.h"
#include "datawidgets/Navigator.h"
#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Grids and navigators over a real dataset.
class TestDataGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    // Recreated by init for each test and released by cleanup in reverse order.
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Dataset> isc;
    std::unique_ptr<DataGrid> grid;

    // Reads the selection from the dataset by row id, not from the grid, and sorts it, so
    // comparisons ignore both the order of selecting and the order the rows are shown in.
    QStringList selectedSurnames() {
        QStringList out;
        for (const RowId id : isc->selection().ids())
            out << isc->rowValue(id, isc->fieldIndex("COGN")).toString();
        out.sort();
        return out;
    }
    // The row is a model row, meaning the position on screen after any sort or filter, not a
    // dataset record. The click lands on the centre of its first column, which only works once the
    // window is exposed.
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, r.center());
    }

private slots:
    void init() {
        tdb = std::make_unique<TestDatabase>();
        conn = std::make_unique<Connection>("grid");
        conn->setTarget(tdb->target());
        conn->connect();
        // With i % 2 deciding CODMAT, ROSSI, VERDI and GIALLI (ID 1, 3, 5) get EEEE, and BIANCHI
        // and NERI (ID 2, 4) get ATA; the filter test relies on this split.
        const char* names[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "GIALLI"};
        for (int i = 0; i < 5; ++i) {
            conn->execute("INSERT INTO ISC (ID, COGN, PSW, CODMAT) VALUES (?, ?, ?, ?)",
                          {i + 1, names[i], "pw" + QString::number(i), i % 2 ? "ATA" : "EEEE"});
        }
        isc = std::make_unique<Dataset>(*conn, "ISC", "ISC", QStringList{"ID"});
        isc->open("SELECT * FROM ISC ORDER BY ID");
        grid = std::make_unique<DataGrid>();
        // Three columns in this order: COGN, PSW and ID. The true flag on PSW is what makes that
        // column show stars.
        grid->setDataset(*isc, {{"COGN", "Cognome"}, {"PSW", "Password", true}, {"ID", "ID"}});
        grid->resize(600, 300);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }
    // Runs in reverse of the creation order, so the grid goes before the dataset it was set on,
    // and the dataset before its connection.
    void cleanup() {
        grid.reset();
        isc.reset();
        conn.reset();
        tdb.reset();
    }

    // Row 0 is ROSSI with password pw0, which has three characters, hence three stars. The header
    // shows the title given in init, not the field name.
    void masksPasswordsOneStarPerCharacter() {
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("***"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Cognome"));
    }

    // recNo is one-based, so clicking model row 0 makes record 1 current.
    void clickCtrlAndShiftSelectWholeRows() {
        click(0);
        QCOMPARE(selectedSurnames(), QStringList{"ROSSI"});
        QCOMPARE(isc->recNo(), 1);
        click(2, Qt::ControlModifier);
        QCOMPARE(selectedSurnames(), (QStringList{"ROSSI", "VERDI"}));
        QCOMPARE(isc->text("COGN"), QStringLiteral("VERDI")); // the current row follows
        // Shift extends from the current row, VERDI at row 2, to row 4 and keeps ROSSI from the
        // earlier Ctrl-click, so NERI and GIALLI join.
        click(4, Qt::ShiftModifier);
        QCOMPARE(selectedSurnames(), (QStringList{"GIALLI", "NERI", "ROSSI", "VERDI"}));
        // A second Ctrl-click on a selected row removes only that row.
        click(2, Qt::ControlModifier);
        QCOMPARE(selectedSurnames(), (QStringList{"GIALLI", "NERI", "ROSSI"}));
    }

    void selectionSurvivesSorting() {
        click(1);
        click(3, Qt::ControlModifier); // BIANCHI, NERI
        // After sorting by surname the order is BIANCHI, GIALLI, NERI, ROSSI, VERDI. The
        // selection, held by row id, must therefore move to grid rows 0 and 2.
        isc->sortBy("COGN");
        QCOMPARE(selectedSurnames(), (QStringList{"BIANCHI", "NERI"}));
        QVERIFY(grid->selectionModel()->isRowSelected(0, {})); // BIANCHI now first
        QVERIFY(grid->selectionModel()->isRowSelected(2, {})); // NERI third
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
        // Clearing on the dataset side must empty the grid's selection too, so the link runs both
        // ways.
        isc->selection().clear();
        QVERIFY(grid->selectionModel()->selectedRows().isEmpty());
    }

    // The selection is what the grid shows: rows that a filter hides leave it when they are
    // hidden and do not come back with them, whatever gesture follows.
    void hiddenRowsLeaveTheSelection_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("none") << "" << QStringList{"ROSSI"};
        QTest::newRow("plain click") << "click" << QStringList{"VERDI"};
        QTest::newRow("plain arrow key") << "down" << QStringList{"VERDI"};
        QTest::newRow("ctrl-click") << "ctrl-click" << QStringList{"ROSSI", "VERDI"};
        // Shift-click on row 2 must end with all three shown rows selected, while BIANCHI and NERI
        // still stay out.
        QTest::newRow("shift-click") << "shift-click" << QStringList{"GIALLI", "ROSSI", "VERDI"};
        // toggleSelectAll selects everything when no shown row is selected; the Ctrl-click in the
        // test body sets up that state first.
        QTest::newRow("all or none with none shown selected")
            << "all" << QStringList{"GIALLI", "ROSSI", "VERDI"};
        // The UPDATE goes through the connection behind the dataset's back and refresh re-reads
        // it. ROSSI's CODMAT becomes ATA, so the filter hides it and the selection ends empty.
        QTest::newRow("refresh after another user's change") << "refresh" << QStringList{};
    }
    // Starts with ROSSI, BIANCHI and NERI selected. Filtering on CODMAT = EEEE shows ROSSI, VERDI
    // and GIALLI in that order, so BIANCHI and NERI must drop out at once. Each gesture then acts
    // on the filtered rows. Turning the filter off at the end must not bring dropped rows back in
    // either the dataset or the grid.
    void hiddenRowsLeaveTheSelection() {
        QFETCH(QString, gesture);
        QFETCH(QStringList, selected);
        click(0);
        click(1, Qt::ControlModifier);
        click(3, Qt::ControlModifier); // ROSSI, BIANCHI, NERI
        const int codmat = isc->fieldIndex("CODMAT");
        // The filter receives the dataset and a row id and reads the column by an index that is
        // looked up once, outside the lambda.
        isc->setFilter(
            [codmat](const Dataset& d, RowId r) { return d.rowValue(r, codmat) == "EEEE"; });
        isc->setFiltered(true); // shows ROSSI, VERDI, GIALLI
        QCOMPARE(selectedSurnames(), QStringList{"ROSSI"});
        if (gesture == "click" || gesture == "ctrl-click")
            click(1, gesture == "click" ? Qt::NoModifier : Qt::ControlModifier);
        else if (gesture == "shift-click")
            click(2, Qt::ShiftModifier);
        else if (gesture == "down")
            QTest::keyClick(grid.get(), Qt::Key_Down);
        else if (gesture == "all") {
            click(0, Qt::ControlModifier); // the grid shows no row selected
            toggleSelectAll(*isc);
        }
        if (gesture == "refresh") {
            conn->execute("UPDATE ISC SET CODMAT = 'ATA' WHERE COGN = 'ROSSI'");
            isc->refresh();
        }
        QCOMPARE(selectedSurnames(), selected);
        QCOMPARE(grid->selectionModel()->selectedRows().size(), selected.size());
        // With every row shown again, the selection in the dataset and the count of selected rows
        // in the grid must still match the expected list exactly.
        isc->setFiltered(false);
        QCOMPARE(selectedSurnames(), selected);
        QCOMPARE(grid->selectionModel()->selectedRows().size(), selected.size());
    }

    void datasetMovesTheGridAndTitleClicksAreReported() {
        // Moving the dataset moves the grid: the last record is model row 4.
        isc->last();
        QCOMPARE(grid->currentIndex().row(), 4);
        QSignalSpy titles(grid.get(), &DataGrid::titleClicked);
        // Clicks 5 pixels inside the first header section. The signal carries the field name COGN,
        // not the shown title Cognome.
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.first().first().toString(), QStringLiteral("COGN"));
    }

    // A column is as wide as its title, or as its typical value when that is wider.
    void autoSizeFitsTitlesAndTypicalValuesOnlyWhenThereAreRows() {
        // A second grid on the same dataset, where the fourth column entry is a typical value used
        // only for sizing. Expected widths add 10 pixels to a text width. COGN takes its title
        // width in the header font because R is narrower. EMAIL takes the width of its typical
        // value in the grid's own font.
        DataGrid fitted;
        fitted.setDataset(*isc, {{"COGN", "Cognome", false, "R"},
                                 {"EMAIL", "E-mail", false, "mariagrazia.rossi@example.org"}});
        fitted.setColumnWidth(0, 300);
        AutoSizeDBGrid(&fitted);
        QCOMPARE(fitted.columnWidth(0),
                 QFontMetrics(fitted.horizontalHeader()->font()).horizontalAdvance("Cognome") + 10);
        QCOMPARE(fitted.columnWidth(1),
                 fitted.fontMetrics().horizontalAdvance("mariagrazia.rossi@example.org") + 10);
        fitted.setColumnWidth(0, 300);
        // Reopening the shared dataset with a condition no ID meets leaves it empty, and
        // AutoSizeDBGrid then keeps the 300 pixels set just before.
        isc->open("SELECT * FROM ISC WHERE ID < 0");
        AutoSizeDBGrid(&fitted);
        QCOMPARE(fitted.columnWidth(0), 300);
    }

    // At the first record, First is disabled and Next enabled, and Post stays disabled until an
    // edit starts.
    void navigatorButtonsFollowTheStateAndActionsRunInOrder() {
        Navigator nav;
        nav.setDataset(isc.get());
        isc->first();
        QVERIFY(!nav.button(Navigator::First)->isEnabled());
        QVERIFY(nav.button(Navigator::Next)->isEnabled());
        QVERIFY(!nav.button(Navigator::Post)->isEnabled());
        QStringList order;
        // The hooks run around each button's action: before sees the record before the move, and
        // after sees the record it lands on.
        nav.beforeAction = [&](Navigator::Action) { order << "before:" + isc->text("COGN"); };
        nav.afterAction = [&](Navigator::Action) { order << "after:" + isc->text("COGN"); };
        nav.button(Navigator::Next)->click();
        QCOMPARE(order, (QStringList{"before:ROSSI", "after:BIANCHI"}));
        nav.button(Navigator::Edit)->click();
        QVERIFY(nav.button(Navigator::Post)->isEnabled());
        QVERIFY(!nav.button(Navigator::Edit)->isEnabled());
        nav.button(Navigator::Cancel)->click();
        // Cancel leaves edit mode so Last can run; at the last record Next is disabled.
        nav.button(Navigator::Last)->click();
        QVERIFY(!nav.button(Navigator::Next)->isEnabled());
        nav.button(Navigator::Delete)->click(); // no question of its own
        // The count drops from five to four.
        QCOMPARE(isc->recordCount(), 4);
    }
};

// QTEST_MAIN builds a full application object, which the widgets need.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
