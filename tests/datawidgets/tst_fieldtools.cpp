/*
 * Checks the small widget helpers, over a test database or plain Qt widgets. FieldLink ties
 * editors to a dataset field and follows the current row, and a global click handler reports which
 * dataset field was clicked. OnlyNumKeyPress refuses non-numeric keys and reports through a
 * prompter, FocusColors repaints editors on focus, and GridTools sorts, sizes and clears
 * QTableWidget grids. Each test builds its own widgets and, where it needs one, its own database.
 */
#include "data/Connection.h"
#include "data/Dataset.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DateField.h"
#include "datawidgets/FieldLink.h"
#include "widgets/FocusColors.h"
#include "widgets/NumericKeyFilter.h"
#include "widgets/StringGridTools.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

// Bound editors, focus colours, the numeric key filter and the text-grid helpers.
class TestFieldTools : public QObject {
    Q_OBJECT

    static void typeText(QWidget* w, const QString& text) {
        // Each character is sent as a key event that carries only its text, with Key_unknown as
        // the key. Accented characters such as ò therefore reach the editor and any filter through
        // the event text alone.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

private slots:
    void boundEditorsFollowAndWriteTheCurrentRow() {
        TestDatabase tdb;
        Connection conn("fields");
        conn.setTarget(tdb.target());
        conn.connect();
        conn.execute("INSERT INTO ISC (ID, COGN, NDATA) VALUES (1, 'ROSSI', '1970-03-05')");
        conn.execute("INSERT INTO ISC (ID, COGN) VALUES (2, 'VERDI')");
        Dataset isc(conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC ORDER BY ID");
        QLineEdit cogn, prov;
        DateField ndata;
        FieldLink::bind(&cogn, isc, "COGN");
        // UpperCase makes typed text upper case both in the editor and in the stored field value.
        FieldLink::bind(&prov, isc, "NPROV", FieldLink::UpperCase);
        FieldLink::bind(&ndata, isc, "NDATA");
        QString clicked;
        // The handler receives the dataset name and the field name. It is global, so the test
        // clears it at the end.
        FieldLink::setClickHandler([&](const QString& ds, const QString& f) { clicked = ds + "." + f; });
        QCOMPARE(cogn.text(), QStringLiteral("ROSSI"));
        QCOMPARE(ndata.nullableDate(), QDate(1970, 3, 5));
        // Moving the dataset updates every bound editor. VERDI has no NDATA, so the date field
        // reports an invalid date.
        isc.next();
        QCOMPARE(cogn.text(), QStringLiteral("VERDI"));
        QVERIFY(!ndata.nullableDate().isValid());
        QTest::mouseClick(&prov, Qt::LeftButton);
        QCOMPARE(clicked, QStringLiteral("ISC.NPROV"));
        // Typing into a bound editor puts the dataset into Edit on its own, and post then writes
        // the upper-cased MÒ to the database.
        typeText(&prov, "mò");
        QCOMPARE(isc.state(), Dataset::State::Edit);
        QCOMPARE(isc.text("NPROV"), QStringLiteral("MÒ"));
        QCOMPARE(prov.text(), QStringLiteral("MÒ"));
        isc.post();
        QCOMPARE(conn.select("SELECT NPROV FROM ISC WHERE ID = 2").rows.front().front().toString(),
                 QStringLiteral("MÒ"));
        // Clearing the global handler drops the lambda, which captures the local clicked by
        // reference and would dangle after return.
        FieldLink::setClickHandler({});
    }

    void emptiedEditorStoresNullAndNoRowTakesNoTyping() {
        TestDatabase tdb;
        Connection conn("fields");
        conn.setTarget(tdb.target());
        conn.connect();
        conn.execute("INSERT INTO ISC (ID, COGN, USN) VALUES (1, 'ROSSI', 'u1')");
        Dataset isc(conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC");
        QLineEdit usn;
        FieldLink::bind(&usn, isc, "USN");
        usn.setFocus();
        usn.selectAll();
        // Backspace over the whole selected text empties the editor, and the stored value must be
        // NULL, not an empty string.
        QTest::keyClick(&usn, Qt::Key_Backspace);
        isc.post();
        QVERIFY(conn.select("SELECT USN FROM ISC").rows.front().front().isNull());

        // With no rows, typing neither starts an edit nor inserts a record. The editor is redrawn
        // from the missing row, and the table still holds its one record.
        isc.open("SELECT * FROM ISC WHERE ID < 0");
        typeText(&usn, "x");
        QCOMPARE(isc.state(), Dataset::State::Browse);
        QCOMPARE(isc.recordCount(), 0);
        QVERIFY(usn.text().isEmpty()); // shows the (missing) row again
        QCOMPARE(conn.select("SELECT COUNT(*) FROM ISC").rows.front().front().toInt(), 1);
    }

    void numericFieldRefusesLettersWithTheMessage() {
        FakePrompter prompter;
        QLineEdit cap;
        OnlyNumKeyPress::install(&cap, prompter);
        // The letter a is dropped and prompts once; digits and the dot are kept, giving 411.
        typeText(&cap, "41a1.");
        QCOMPARE(cap.text(), QStringLiteral("411."));
        QCOMPARE(prompter.count(FakePrompter::Kind::Message), 1);
        QCOMPARE(prompter.last().text, QStringLiteral("Questo campo accetta solamente un carattere numerico"));
        typeText(&cap, "è");
        QCOMPARE(prompter.count(FakePrompter::Kind::Message), 2);
        // Ctrl+A counts as a refused key and raises a third message, while Ctrl+V and the Left
        // arrow pass without one.
        QTest::keyClick(&cap, Qt::Key_A, Qt::ControlModifier); // Ctrl+A is not a clipboard key
        QCOMPARE(prompter.count(FakePrompter::Kind::Message), 3);
        QTest::keyClick(&cap, Qt::Key_V, Qt::ControlModifier); // paste is let through
        QTest::keyClick(&cap, Qt::Key_Left);
        QCOMPARE(prompter.count(FakePrompter::Kind::Message), 3);
    }

    void focusColours() {
        QWidget window;
        auto* editable = new QLineEdit(&window);
        auto* readOnly = new QLineEdit(&window);
        readOnly->setReadOnly(true);
        FocusColors::bind(editable);
        FocusColors::bind(readOnly);
        window.show();
        // Focus only moves inside an active window, so the test waits for activation before
        // setting focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editable->setFocus();
        // The focused editable gets Base 153,255,187. When focus leaves, it returns to the default
        // palette's Base, while a focused read-only editor shows its own Midlight as Base.
        QCOMPARE(editable->palette().color(QPalette::Base), QColor(153, 255, 187));
        readOnly->setFocus();
        QCOMPARE(editable->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
        QCOMPARE(readOnly->palette().color(QPalette::Base),
                 readOnly->palette().color(QPalette::Midlight));
    }

    void textGridsSortClearAndSize() {
        QTableWidget grid(4, 2);
        grid.setItem(0, 0, new QTableWidgetItem("Titolo"));
        grid.setItem(0, 1, new QTableWidgetItem(""));
        const char* values[] = {"b", "A", "c"};
        for (int r = 1; r <= 3; ++r) {
            grid.setItem(r, 0, new QTableWidgetItem(values[r - 1]));
            grid.setItem(r, 1, new QTableWidgetItem(QString::number(r)));
        }
        // Sorts on column 0 from row 1, leaving row 0 as a title. A comes before b, so the
        // comparison ignores case, and the column 1 values move with their rows.
        GridTools::SortGrid(&grid, 0, 1);
        QStringList order;
        for (int r = 0; r < 4; ++r)
            order << grid.item(r, 0)->text() + grid.item(r, 1)->text().leftJustified(1);
        QCOMPARE(order, (QStringList{"Titolo ", "A2", "b1", "c3"}));
        GridTools::AutoSizeStringGrid(&grid);
        // The width is the larger of 14 and the widest text plus 6, then plus 5. In column 1 the
        // widest text is 3, because the title cell there is empty.
        QCOMPARE(grid.columnWidth(1), std::max(14, grid.fontMetrics().horizontalAdvance("3") + 6) + 5);
        GridTools::ClearStringGrid(&grid);
        // Clearing empties the text of every cell, title row included, but keeps the row count.
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.item(0, 0)->text(), QString());
        QCOMPARE(grid.item(3, 1)->text(), QString());
    }
};

QTEST_MAIN(TestFieldTools)
#include "tst_fieldtools.moc"
