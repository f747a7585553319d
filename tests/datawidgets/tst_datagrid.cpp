#include "data/Connection.h"
#include "data/Dataset.h"
#include "support/TestDatabase.h"
#include "datawidgets/DataGrid.h"
#include "datawidgets/Navigator.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Grids and navigators over a real dataset.
class TestDataGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Dataset> isc;
    std::unique_ptr<DataGrid> grid;

    QStringList selectedSurnames() {
        QStringList out;
        for (const RowId id : isc->selection().ids())
            out << isc->rowValue(id, isc->fieldIndex("COGN")).toString();
        out.sort();
        return out;
    }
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
        const char* names[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "GIALLI"};
        for (int i = 0; i < 5; ++i) {
            conn->execute("INSERT INTO ISC (ID, COGN, PSW, CODMAT) VALUES (?, ?, ?, ?)",
                          {i + 1, names[i], "pw" + QString::number(i), i % 2 ? "ATA" : "EEEE"});
        }
        isc = std::make_unique<Dataset>(*conn, "ISC", "ISC", QStringList{"ID"});
        isc->open("SELECT * FROM ISC ORDER BY ID");
        grid = std::make_unique<DataGrid>();
        grid->setDataset(*isc, {{"COGN", "Cognome"}, {"PSW", "Password", true}, {"ID", "ID"}});
        grid->resize(600, 300);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }
    void cleanup() {
        grid.reset();
        isc.reset();
        conn.reset();
        tdb.reset();
    }

    void masksPasswordsOneStarPerCharacter() {
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("***"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cognome"));
    }

    void clickCtrlAndShiftSelectWholeRows() {
        click(0);
        QCOMPARE(selectedSurnames(), QStringList{"ROSSI"});
        QCOMPARE(isc->recNo(), 1);
        click(2, Qt::ControlModifier);
        QCOMPARE(selectedSurnames(), (QStringList{"ROSSI", "VERDI"}));
        QCOMPARE(isc->text("COGN"), QStringLiteral("VERDI")); // the current row follows
        click(4, Qt::ShiftModifier);
        QCOMPARE(selectedSurnames(), (QStringList{"GIALLI", "NERI", "ROSSI", "VERDI"}));
        click(2, Qt::ControlModifier);
        QCOMPARE(selectedSurnames(), (QStringList{"GIALLI", "NERI", "ROSSI"}));
    }

    void selectionSurvivesSortAndFilter() {
        click(1);
        click(3, Qt::ControlModifier); // BIANCHI, NERI
        isc->sortBy("COGN");
        QCOMPARE(selectedSurnames(), (QStringList{"BIANCHI", "NERI"}));
        QVERIFY(grid->selectionModel()->isRowSelected(0, {})); // BIANCHI now first
        QVERIFY(grid->selectionModel()->isRowSelected(2, {})); // NERI third
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
        const int codmat = isc->fieldIndex("CODMAT");
        isc->setFilter([codmat](const Dataset& d, RowId r) { return d.rowValue(r, codmat) == "ATA"; });
        isc->setFiltered(true);
        QCOMPARE(isc->recordCount(), 2);
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
        isc->setFiltered(false);
        QCOMPARE(selectedSurnames(), (QStringList{"BIANCHI", "NERI"}));
        isc->selection().clear();
        QVERIFY(grid->selectionModel()->selectedRows().isEmpty());
    }

    // Rows chosen before a filter hid them must not stay selected unseen behind a gesture
    // that starts a new selection; ctrl and shift gestures still add to it.
    void aNewSelectionGestureDropsHiddenRows_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("plain click") << "click" << QStringList{"VERDI"};
        QTest::newRow("plain arrow key") << "down" << QStringList{"GIALLI"};
        QTest::newRow("ctrl-click extends")
            << "ctrl-click" << QStringList{"BIANCHI", "NERI", "ROSSI", "VERDI"};
    }
    void aNewSelectionGestureDropsHiddenRows() {
        QFETCH(QString, gesture);
        QFETCH(QStringList, selected);
        click(0);
        click(1, Qt::ControlModifier);
        click(3, Qt::ControlModifier); // ROSSI, BIANCHI, NERI
        const int id = isc->fieldIndex("ID");
        isc->setFilter([id](const Dataset& d, RowId r) { return d.rowValue(r, id).toInt() % 2; });
        isc->setFiltered(true); // shows ROSSI, VERDI, GIALLI
        if (gesture == "down") {
            click(1, Qt::ControlModifier); // VERDI current (and selected), then a plain move
            QTest::keyClick(grid.get(), Qt::Key_Down);
        } else {
            click(1, gesture == "click" ? Qt::NoModifier : Qt::ControlModifier);
        }
        isc->setFiltered(false);
        QCOMPARE(selectedSurnames(), selected);
        QCOMPARE(grid->selectionModel()->selectedRows().size(), selected.size());
    }

    void datasetMovesTheGridAndTitleClicksAreReported() {
        isc->last();
        QCOMPARE(grid->currentIndex().row(), 4);
        QSignalSpy titles(grid.get(), &DataGrid::titleClicked);
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.first().first().toString(), QStringLiteral("COGN"));
    }

    void autoSizeFitsTitlesOnlyWhenThereAreRows() {
        grid->setColumnWidth(0, 300);
        AutoSizeDBGrid(grid.get());
        QCOMPARE(grid->columnWidth(0),
                 QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance("Cognome") + 10);
        grid->setColumnWidth(0, 300);
        isc->open("SELECT * FROM ISC WHERE ID < 0");
        AutoSizeDBGrid(grid.get());
        QCOMPARE(grid->columnWidth(0), 300);
    }

    void navigatorButtonsFollowTheStateAndActionsRunInOrder() {
        Navigator nav;
        nav.setDataset(isc.get());
        isc->first();
        QVERIFY(!nav.button(Navigator::First)->isEnabled());
        QVERIFY(nav.button(Navigator::Next)->isEnabled());
        QVERIFY(!nav.button(Navigator::Post)->isEnabled());
        QStringList order;
        nav.beforeAction = [&](Navigator::Action) { order << "before:" + isc->text("COGN"); };
        nav.afterAction = [&](Navigator::Action) { order << "after:" + isc->text("COGN"); };
        nav.button(Navigator::Next)->click();
        QCOMPARE(order, (QStringList{"before:ROSSI", "after:BIANCHI"}));
        nav.button(Navigator::Edit)->click();
        QVERIFY(nav.button(Navigator::Post)->isEnabled());
        QVERIFY(!nav.button(Navigator::Edit)->isEnabled());
        nav.button(Navigator::Cancel)->click();
        nav.button(Navigator::Last)->click();
        QVERIFY(!nav.button(Navigator::Next)->isEnabled());
        nav.button(Navigator::Delete)->click(); // no question of its own
        QCOMPARE(isc->recordCount(), 4);
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
