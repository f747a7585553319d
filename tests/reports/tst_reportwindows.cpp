// The preview (navigation, find, zoom, export, print, page setup) and the designer (fields
// dropped on bands, moving with the mouse on the grid, the property panel, undo and redo,
// bands added, saving and closing), driven as an operator would.
#include "ReportFixture.h"
#include "common/AppError.h"
#include "data/DataModule.h"
#include "reportengine/ReportDatasets.h"
#include "reportengine/TemplateReader.h"
#include "reportengine/TemplateWriter.h"
#include "reports/DesignerScene.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportPreview.h"
#include "support/FakePrompter.h"
#include "support/OutsideTools.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Three bands: a page header with a fixed title, a master band printing two fields of each ISC
// row, and a footer with the page counters. With the 120 members added in initTestCase and 52 rows
// a page, it fills pages of 52, 52 and 16 rows, which is why the preview tests expect 3 pages.
const char* const kList =
    "<band type='pageHeader' height='10'><text x='0' y='0' width='100' "
    "height='8'>Elenco</text></band>"
    "<band type='masterData' dataset='ISC' height='5'><text x='0' y='0' width='60' height='5'>"
    "[ISC.\"COGN\"] [ISC.\"NOME\"]</text></band>"
    "<band type='pageFooter' height='6'><text x='0' y='0' width='100' height='5'>Pagina [Page] di "
    "[TotalPages]</text></band>";

// A designer on a data module connected to a fresh database.
struct DesignerRig {
    // Members are built in declaration order (db, prompter, dm, datasets), so dm gets an already
    // built prompter and datasets an already built dm. The connection is aimed at the database
    // only in the body, once all four exist. Reordering the fields would hand a member to another
    // before it is constructed.
    DesignerRig() : dm(prompter), datasets(dm) {
        dm.Conn.setTarget(db.target());
        dm.Conn.connect();
    }
    TestDatabase db;
    FakePrompter prompter;
    DataModule dm;
    ReportDatasets datasets;
};

// The tests give scene points in the template's millimetres, as their comments say, and this turns
// them into viewport pixels for the mouse and drag-and-drop events.
QPoint onView(QGraphicsView* view, const QPointF& scenePoint) {
    return view->mapFromScene(scenePoint);
}

// Takes the first tool button, at any depth, whose visible text matches. When none matches, qFatal
// stops the whole run, so callers never receive a null pointer.
QToolButton* toolButton(const QWidget& window, const QString& text) {
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        if (button->text() == text)
            return button;
    }
    qFatal("no tool button %s", qPrintable(text));
}

// Drags with the left button from one scene point to another, holding the modifiers.
void drag(QGraphicsView* view, const QPointF& from, const QPointF& to,
          Qt::KeyboardModifiers modifiers = {}) {
    // Both ends are mapped before any event is sent, so the press and the release use the
    // positions the view had when the drag started.
    const QPoint start = onView(view, from);
    const QPoint end = onView(view, to);
    QTest::mousePress(view->viewport(), Qt::LeftButton, modifiers, start);
    // A move at the midpoint comes before the final one, so the view sees motion between the press
    // and the release, as it would from an operator's drag.
    QTest::mouseMove(view->viewport(), (start + end) / 2);
    QTest::mouseMove(view->viewport(), end);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, modifiers, end);
    // Flushes queued events before the caller reads the template or the selection.
    QCoreApplication::processEvents();
}

// A blank report saved in a folder of its own.
struct SavedBlank {
    // dir is declared before path, so path's initializer reads a folder that already exists. The
    // body runs after both and writes the blank template there.
    SavedBlank() { TemplateWriter::save(ReportTemplate::blank(), path); }
    QTemporaryDir dir;
    QString path = dir.filePath("elenco.zrep");
};

} // namespace

// One fixture is shared by every slot. Its members are added once, so each page count below rests
// on those 120 rows.
class TestReportWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. 120 rows are what give 3 portrait pages and 4 landscape
    // ones.
    void initTestCase() { m_fixture.addMembers(120); }

    // ---------------------------------------------------------------- preview

    void previewNavigatesThePages() {
        // currentPage counts from 0 while the spin box counts from 1. On the last of 3 pages they
        // read 2 and 3.
        FakePrompter prompter;
        ReportPreview preview(run(kList), {}, prompter);
        auto* spin = preview.findChild<QSpinBox*>("spinPagina");
        QCOMPARE(preview.findChild<QLabel*>("LabelPagine")->text(), QStringLiteral("di 3"));
        QVERIFY(!preview.findChild<QToolButton*>("bPaginaPrecedente")->isEnabled());
        // With 3 pages, the last-page button leaves currentPage at 2 and disables the next-page
        // button, as the checks that follow confirm.
        preview.findChild<QToolButton*>("bUltimaPagina")->click();
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(spin->value(), 3);
        QVERIFY(!preview.findChild<QToolButton*>("bPaginaSuccessiva")->isEnabled());
        spin->setValue(2);
        QCOMPARE(preview.currentPage(), 1);
        // A page number past the end is not refused: it lands on the last page, index 2.
        preview.showPage(10);
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 1);
        // The preview was built with an empty second argument, and the test expects the edit
        // button to stay hidden.
        QVERIFY(preview.findChild<QToolButton*>("bModifica")->isHidden());
    }

    void previewFindsTextsPageAfterPage() {
        FakePrompter prompter;
        // findNext searches from the current page onward and compares without regard to case:
        // "cognome100" matches "COGNOME100 NOME100".
        ReportPreview preview(run(kList), {}, prompter);
        // 52 rows a page: the hundredth member is on page 2, above its footer.
        QVERIFY(preview.findNext("cognome100"));
        QCOMPARE(preview.currentPage(), 1);
        // highlighted() is an index into the current page's items. Rows 53 to 104 sit on page
        // index 1, so row 100 is found there.
        const Primitive& found = preview.report().pages[1].items[size_t(preview.highlighted())];
        QCOMPARE(found.text, QStringLiteral("COGNOME100 NOME100"));
        // The search goes on from the row found. The next "Pagina" is the footer of the same page,
        // then the footer of page 2, and after that the search wraps.
        QVERIFY(preview.findNext("Pagina"));
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(preview.findNext("Pagina"));
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(preview.findNext("Pagina"));
        QCOMPARE(preview.currentPage(), 0); // from the top again
        // A failed search leaves a notice naming the text and clears the highlight to -1.
        QVERIFY(!preview.findNext("ASSENTE"));
        QCOMPARE(preview.notice(), QStringLiteral("Testo \"ASSENTE\" non trovato."));
        QCOMPARE(preview.highlighted(), -1);
    }

    void previewZoomScalesThePage() {
        FakePrompter prompter;
        ReportPreview preview(run(kList), {}, prompter);
        QWidget* page = preview.findChild<QScrollArea*>("scrollPagina")->widget();
        // The page widget's width before zooming is the reference. After setZoom(2.0) the check
        // allows up to 30 pixels away from exact doubling.
        const int width = page->width();
        preview.setZoom(2.0);
        QVERIFY(std::abs(page->width() - 2 * width) < 30);
    }

    void previewExportsWhereTheOperatorChooses() {
        FakePrompter prompter;
        QTemporaryDir dir;
        ReportPreview preview(run(kList), {}, prompter);
        // The prompter's queued answer plays the operator choosing a file name.
        prompter.answerText(dir.filePath("elenco")); // the ending is added
        QVERIFY(preview.exportAs(ReportExport::Format::Csv));
        QVERIFY(QFileInfo(dir.filePath("elenco.csv")).size() > 0);
        QVERIFY(preview.notice().contains("elenco.csv"));
        // When the file prompt is cancelled, the export returns false and writes nothing.
        prompter.answerCancel();
        QVERIFY(!preview.exportAs(ReportExport::Format::Pdf));
    }

    void previewPrintsThePagesChosen() {
        FakePrompter prompter;
        QTemporaryDir dir;
        ReportPreview preview(run(kList), {}, prompter);
        // This hook stands in for the print dialog. It writes a PDF and asks for pages 2 to 3, so
        // the notice counts 2 pages. Returning true lets the print go on.
        preview.choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath("stampa.pdf"));
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        preview.print();
        QVERIFY(QFileInfo(dir.filePath("stampa.pdf")).size() > 0);
        QCOMPARE(preview.notice(), QStringLiteral("Inviate alla stampante 2 pagine."));
    }

    // Every mix of target (printer or file) and "Annulla". Only the printer run with no cancel may
    // reach the spool hook.
    void printingSendsTheJobWholeOrNothing_data() {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("to a printer") << false << false;
        QTest::newRow("to a printer, Annulla") << false << true;
        QTest::newRow("to a file") << true << false;
        QTest::newRow("to a file, Annulla") << true << true;
    }

    void printingSendsTheJobWholeOrNothing() {
        QFETCH(bool, toFile);
        QFETCH(bool, cancel);
        ZELVANO_REQUIRE_TOOL(OutsideTools::pdftotext(), "pdftotext (poppler-utils)");
        FakePrompter prompter;
        QTemporaryDir dir;
        ReportPreview preview(run(kList), {}, prompter);
        int pagesSpooled = -1;
        // The spool hook receives the finished PDF. Splitting pdftotext's output on form feeds
        // gives one part more than there are pages, hence the minus one. If the hook is never
        // called, the count stays at -1.
        preview.spool = [&](const QPrinter&, const QString& pdf) {
            QString error;
            pagesSpooled = int(OutsideTools::pdfText(pdf, &error).split(u'\f').size()) - 1;
        };
        QPrinter printer;
        // An empty output file name sends the job to a printer, and a file name sends it to that
        // file.
        printer.setOutputFileName(toFile ? dir.filePath("stampa.pdf") : QString());
        if (cancel) {
            // "Annulla" while the first page is drawn.
            QTimer::singleShot(0, &preview,
                               [&] { preview.findChild<QProgressDialog*>()->cancel(); });
        }
        if (cancel)
            QVERIFY_THROWS_EXCEPTION(OperationAborted, preview.printOn(printer));
        else
            preview.printOn(printer);
        // After a cancel no file is left behind, and a print to a file never reaches the spool
        // hook.
        QCOMPARE(QFileInfo::exists(dir.filePath("stampa.pdf")), toFile && !cancel);
        QCOMPARE(pagesSpooled, toFile || cancel ? -1 : 3);
        QCOMPARE(preview.notice(), cancel ? QStringLiteral("Stampa annullata: nulla è stato "
                                                           "inviato alla stampante.")
                                          : QStringLiteral("Inviate alla stampante 3 pagine."));
    }

    void pageSetupLaysTheReportOutAgain() {
        FakePrompter prompter;
        // The second argument lays a changed template out again. Here it runs it on the fixture's
        // data, which is what pageSetup relies on.
        ReportPreview preview(
            run(kList), [this](auto report) { return runTemplate(report); }, prompter);
        // Stands in for the page setup dialog. Switching to landscape swaps A4's 210x297 to
        // 297x210 and keeps the paper name.
        preview.choosePageLayout = [](QPageLayout& layout) {
            layout.setOrientation(QPageLayout::Landscape);
            return true;
        };
        preview.pageSetup();
        QCOMPARE(preview.report().report->page.size(), QSizeF(297, 210));
        QCOMPARE(preview.report().report->page.paper, QStringLiteral("A4"));
        // Landscape pages hold 34 rows, so the 120 rows need 34+34+34+18, that is 4 pages.
        QCOMPARE(preview.report().pageCount(), 4); // 34 rows a page instead of 52
    }

    // ---------------------------------------------------------------- designer

    void aNewReportIsA4WithArial10() {
        DesignerRig rig;
        // An empty path and an empty folder give the blank template, and the window title marks it
        // as new.
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        QVERIFY(designer.report() == ReportTemplate::blank());
        QCOMPARE(designer.report().page.size(), QSizeF(210, 297));
        QCOMPARE(designer.report().page.marginLeft, 10.0);
        QCOMPARE(designer.report().bands[0].objects[0].fontFamily, QStringLiteral("Arial"));
        QCOMPARE(designer.report().bands[0].objects[0].fontSize, 10.0);
        QVERIFY(designer.windowTitle().contains("nuovo report"));
    }

    void aFieldDroppedOnABandBecomesItsReference() {
        DesignerRig rig;
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        designer.resize(1200, 800);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* tree = designer.findChild<QTreeWidget*>("treeCampi");
        // The field tree has one top-level item per dataset, with its fields as children. The loop
        // picks the COGN child of ISC.
        QTreeWidgetItem* isc = tree->findItems("ISC", Qt::MatchExactly).value(0);
        QVERIFY(isc);
        QTreeWidgetItem* cogn = nullptr;
        for (int i = 0; i < isc->childCount(); ++i) {
            if (isc->child(i)->text(0) == "COGN")
                cogn = isc->child(i);
        }
        QVERIFY(cogn);
        // The tree's own model builds the drag payload, just as a real drag from the tree would.
        // The enter, move and drop events then carry it to the viewport.
        std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->indexFromItem(cogn)}));
        auto* view = designer.findChild<QGraphicsView*>("viewDesigner");
        // Into the master band (the second one), 20.3 mm across and 1.2 mm down: on the grid.
        const QPoint at = onView(view, {20.3, designer.scene().bandTop(1) + 1.2});
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        QCoreApplication::processEvents();
        QCOMPARE(designer.report().bands[1].objects.size(), size_t(1));
        const ReportObject& added = designer.report().bands[1].objects[0];
        QCOMPARE(added.text, QStringLiteral("[ISC.\"COGN\"]"));
        // The drop point 20.3, 1.2 ends up at 20, 1, so the dropped object is placed on the grid
        // rather than at the raw point.
        QCOMPARE(added.geometry.topLeft(), QPointF(20, 1));
        QCOMPARE(designer.selection(), (DesignerSelection{1, 0}));
        QVERIFY(designer.isModified());

        // Undoing the drop empties the band and clears the modified flag, so that flag follows the
        // undo stack rather than staying set after an edit.
        designer.undoStack().undo();
        QVERIFY(designer.report().bands[1].objects.empty());
        QVERIFY(!designer.isModified());
        designer.undoStack().redo();
        QCOMPARE(designer.report().bands[1].objects[0].text, QStringLiteral("[ISC.\"COGN\"]"));
    }

    void objectsMoveWithTheMouseOnTheGrid() {
        DesignerRig rig;
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        designer.resize(1200, 800);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // With a 2.5 mm grid, the drag of 31 right and 1 down snaps to 12 steps right (30) and
        // none down (0).
        designer.setGrid(2.5);
        auto* view = designer.findChild<QGraphicsView*>("viewDesigner");
        // The page header's title, 0,0 190x6: dragged by 31 mm right and 1 mm down.
        const double top = designer.scene().bandTop(0);
        const QPoint from = onView(view, {100, top + 3});
        const QPoint to = onView(view, {131, top + 4});
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), (from + to) / 2);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
        // The title keeps its 190x6 size. Only its origin moves, from 0,0 to 30,0.
        QCOMPARE(designer.report().bands[0].objects[0].geometry, QRectF(30, 0, 190, 6));
        QCOMPARE(designer.undoStack().undoText(), QStringLiteral("Sposta"));
        // The arrow keys move it a grid step.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Left);
        QCoreApplication::processEvents();
        QCOMPARE(designer.report().bands[0].objects[0].geometry.x(), 27.5);
    }

    void thePropertyPanelEditsTheSelectionAndRefusesBadExpressions() {
        DesignerRig rig;
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        designer.show();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        // select({band, object}) picks an object. The panel then builds editors for it, which only
        // show once events are processed.
        designer.select({0, 0});
        QCoreApplication::processEvents(); // the new editors show
        auto* text = designer.findChild<QPlainTextEdit*>("eTestoOggetto");
        QVERIFY(text);
        text->setFocus();
        // The text is committed when the editor loses focus, so focus moves to the view after each
        // edit.
        text->setPlainText("Elenco di [ISC.\"COGN");
        designer.findChild<QGraphicsView*>("viewDesigner")->setFocus();
        QCoreApplication::processEvents();
        // The unclosed bracket is refused: the object keeps the blank template's title, and a
        // label in the panel gives the reason.
        QCOMPARE(designer.report().bands[0].objects[0].text, QStringLiteral("Nuovo report"));
        bool refused = false;
        for (const QLabel* label : designer.findChildren<QLabel*>())
            refused = refused || label->text().startsWith("Espressione non chiusa");
        QVERIFY(refused);
        text->setFocus();
        text->setPlainText("Elenco al [Date]");
        designer.findChild<QGraphicsView*>("viewDesigner")->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(designer.report().bands[0].objects[0].text, QStringLiteral("Elenco al [Date]"));
        // A committed edit must not rebuild the panel, or the editor the operator is using would
        // be replaced.
        QCOMPARE(designer.findChild<QPlainTextEdit*>("eTestoOggetto"), text); // the panel stayed
    }

    void bandsAreAddedInTheirPlaceOncePerKind() {
        DesignerRig rig;
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        // A group header goes in just above the master band, at index 1, with a default condition
        // on the first field. The band itself ends up selected, with -1 standing for no object.
        designer.addBand(BandKind::GroupHeader);
        QCOMPARE(designer.report().bands[1].kind, BandKind::GroupHeader);
        QCOMPARE(designer.report().bands[1].condition, QStringLiteral("[ISC.\"COGN\"]"));
        QCOMPARE(designer.selection(), (DesignerSelection{1, -1}));
        designer.addBand(BandKind::ReportSummary);
        QCOMPARE(designer.report().bands.back().kind, BandKind::ReportSummary);
        const size_t count = designer.report().bands.size();
        // The template already has a page header, so a second one is not added and the band count
        // stays the same.
        designer.addBand(BandKind::PageHeader);
        QCOMPARE(designer.report().bands.size(), count);
        designer.select({1, -1});
        // Removing the group header brings the master band back to index 1, and one undo puts the
        // header back where it was.
        designer.removeSelected();
        QCOMPARE(designer.report().bands[1].kind, BandKind::MasterData);
        designer.undoStack().undo();
        QCOMPARE(designer.report().bands[1].kind, BandKind::GroupHeader);
    }

    void savingWritesWhatTheDesignerShows() {
        DesignerRig rig;
        QTemporaryDir dir;
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        // Adding an object makes the template differ from the file, so save has something to
        // write.
        designer.addObject(ReportObject::Kind::Rectangle);
        rig.prompter.answerText(dir.filePath("prova")); // ".zrep" is added
        // With no path yet, save asks for one. The queued answer gives it, and the writer appends
        // ".zrep".
        QVERIFY(designer.save());
        QCOMPARE(designer.path(), dir.filePath("prova.zrep"));
        QVERIFY(!designer.isModified());
        // Reading the saved file back must give a template equal to the one in memory.
        QVERIFY(TemplateReader::load(designer.path()) == designer.report());
        QVERIFY(designer.windowTitle().endsWith("prova.zrep"));
    }

    void closingAsksToSaveChanges_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        QTest::newRow("saved") << "yes" << true << true;
        QTest::newRow("discarded") << "no" << false << true;
        QTest::newRow("Annulla: back to the designer") << "cancel" << false << false;
    }

    void closingAsksToSaveChanges() {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(bool, closed);
        DesignerRig rig;
        // The designer opens an existing file, so answering yes writes there without asking for a
        // path.
        SavedBlank file;
        ReportDesigner designer(file.path, {}, rig.datasets, rig.prompter);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.addBand(BandKind::ReportSummary);
        if (answer == "yes")
            rig.prompter.answerYes();
        else if (answer == "no")
            rig.prompter.answerNo();
        else
            rig.prompter.answerCancel();
        // reject() is the close path. It asks the question, and the queued answer decides whether
        // the file is saved and whether the window closes.
        designer.reject();
        QVERIFY(
            rig.prompter.asked(FakePrompter::Kind::Question, "Salvare le modifiche al report?"));
        QCOMPARE(TemplateReader::load(file.path).band(BandKind::ReportSummary) != nullptr, saved);
        QCOMPARE(designer.isVisible(), !closed);
        // Whatever the answer, the template in memory keeps the band. Only the file and the window
        // differ.
        QCOMPARE(designer.report().band(BandKind::ReportSummary) != nullptr, true);
    }

    // Save, preview and close take no focus: what is being typed must reach the template all
    // the same, whichever button or key does it.
    void whatIsBeingTypedIsNotLost_data() {
        // An empty button name means the row is driven by its key sequence. Otherwise the named
        // tool button is clicked.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("then");
        QTest::newRow("Salva") << "Salva" << QKeySequence() << "saved";
        QTest::newRow("Ctrl+S") << "" << QKeySequence(QKeySequence::Save) << "saved";
        QTest::newRow("Anteprima") << "Anteprima" << QKeySequence() << "previewed";
        QTest::newRow("F9") << "" << QKeySequence(Qt::Key_F9) << "previewed";
        QTest::newRow("Chiudi") << "Chiudi" << QKeySequence() << "asked";
        QTest::newRow("Esc") << "" << QKeySequence(Qt::Key_Escape) << "asked";
    }

    void whatIsBeingTypedIsNotLost() {
        QFETCH(QString, button);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, then);
        DesignerRig rig;
        // The ISC base is opened so the preview has rows to lay out.
        rig.dm.openBase(rig.dm.ISC);
        SavedBlank file;
        ReportDesigner designer(file.path, {}, rig.datasets, rig.prompter);
        QString previewed;
        // This hook replaces running the preview dialog. It records the first page's texts joined
        // by '|' so the test can see what was previewed.
        designer.runModal = [&](QDialog& dialog) {
            previewed = textsOf(static_cast<ReportPreview&>(dialog).report().pages[0]).join('|');
        };
        // The runner turns the designer's template into a rendered report on the rig's data.
        designer.setRunner(
            [&](auto report) { return ReportEngine(report, rig.datasets.data()).run(); });
        designer.show();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        designer.select({0, 0});
        QCoreApplication::processEvents();
        auto* text = designer.findChild<QPlainTextEdit*>("eTestoOggetto");
        text->setFocus();
        // The title is selected so the typing replaces it. The text stays in the editor, not yet
        // committed, when the button or key acts.
        text->selectAll();
        QTest::keyClicks(text, "Elenco soci");
        // Closing with changes asks to save. A yes is queued so the close goes on and writes the
        // file.
        if (then == "asked")
            rig.prompter.answerYes();
        if (button.isEmpty())
            QTest::keySequence(QApplication::focusWidget(), keys);
        else
            QTest::mouseClick(toolButton(designer, button), Qt::LeftButton);
        QCoreApplication::processEvents();
        // In every row the typed text must have reached the template before the action took
        // effect.
        QCOMPARE(designer.report().bands[0].objects[0].text, QStringLiteral("Elenco soci"));
        if (then == "previewed") {
            QVERIFY2(previewed.startsWith("Elenco soci"), qPrintable(previewed));
            // A preview neither saves nor closes, so there is nothing more to check.
            return;
        }
        if (then == "asked") {
            QVERIFY(rig.prompter.asked(FakePrompter::Kind::Question,
                                       "Salvare le modifiche al report?"));
            QVERIFY(!designer.isVisible());
        }
        QCOMPARE(TemplateReader::load(file.path).bands[0].objects[0].text,
                 QStringLiteral("Elenco soci"));
        QVERIFY(!designer.isModified());
    }

    // Each row gives whether the file changed on disk, the answer queued for the question, and the
    // name the file must hold at the end.
    void aSaveOverAFileChangedSinceItWasOpenedAsksFirst_data() {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::newRow("unchanged: saved without a question") << false << ""
                                                             << "Qui";
        QTest::newRow("changed, overwritten") << true << "yes"
                                              << "Qui";
        QTest::newRow("changed, kept") << true << "no"
                                       << "Altrove";
    }

    void aSaveOverAFileChangedSinceItWasOpenedAsksFirst() {
        QFETCH(bool, changedMeanwhile);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        DesignerRig rig;
        SavedBlank file;
        ReportDesigner designer(file.path, {}, rig.datasets, rig.prompter);
        // change() applies an edit as a named, undoable step and marks the template modified.
        designer.change("Titolo", [](ReportTemplate& t) { t.name = "Qui"; });
        if (changedMeanwhile) {
            // Another office saves the shared template meanwhile.
            ReportTemplate other = ReportTemplate::blank();
            other.name = "Altrove";
            TemplateWriter::save(other, file.path);
        }
        if (answer == "yes")
            rig.prompter.answerYes();
        else if (answer == "no")
            rig.prompter.answerNo();
        // The question comes only when the file changed since opening. Answering no keeps the
        // other version, so save returns false and the designer stays modified.
        QCOMPARE(designer.save(), title == "Qui");
        QCOMPARE(rig.prompter.count(FakePrompter::Kind::Question), changedMeanwhile ? 1 : 0);
        QCOMPARE(TemplateReader::load(file.path).name, title);
        QCOMPARE(designer.isModified(), title != "Qui");
    }

    void objectsAreCopiedPastedAndDuplicated() {
        DesignerRig rig;
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        designer.show();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        const ReportObject title = designer.report().bands[0].objects[0];
        auto* view = designer.findChild<QGraphicsView*>("viewDesigner");
        designer.select({0, 0});
        view->setFocus();
        // Copy works from the view, which must have focus, and takes the selected title.
        QTest::keySequence(view, QKeySequence::Copy);
        // Into the master band, where it lies as in its own; again, beside the first copy.
        designer.select({1, -1});
        QTest::keySequence(view, QKeySequence::Paste);
        QTest::keySequence(view, QKeySequence::Paste);
        const auto& master = designer.report().bands[1].objects;
        QCOMPARE(master.size(), size_t(2));
        QCOMPARE(master[0], title);
        // The first paste keeps the copied geometry. Each further paste moves 2 mm right and down
        // from the last one.
        QCOMPARE(master[1].geometry, title.geometry.translated(2, 2));
        QCOMPARE(designer.selection(), (DesignerSelection{1, 1}));
        // Ctrl+D duplicates the selected object, the copy at +2,+2, one more step on to +4,+4. One
        // undo removes only that duplicate.
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_D));
        QCOMPARE(designer.report().bands[1].objects.size(), size_t(3));
        QCOMPARE(designer.report().bands[1].objects[2].geometry, title.geometry.translated(4, 4));
        designer.undoStack().undo();
        QCOMPARE(designer.report().bands[1].objects.size(), size_t(2));
    }

    void objectsSelectedTogetherMoveAndAreSavedTogether() {
        DesignerRig rig;
        SavedBlank file;
        ReportDesigner designer(file.path, {}, rig.datasets, rig.prompter);
        designer.resize(1200, 800);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // One change lays out two 60x6 texts, at x 0 and x 100.
        designer.change("Testi", [](ReportTemplate& t) {
            t.bands[0].objects[0].geometry = QRectF(0, 0, 60, 6);
            t.bands[0].objects.push_back(ReportObject::makeText(QRectF(100, 0, 60, 6), "Due"));
        });
        auto* view = designer.findChild<QGraphicsView*>("viewDesigner");
        const double top = designer.scene().bandTop(0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onView(view, {30, top + 3}));
        // A click with Ctrl adds the second text to the selection instead of replacing it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          onView(view, {130, top + 3}));
        QCoreApplication::processEvents();
        QCOMPARE(designer.selection().objects().size(), size_t(2));
        // A drag of 20 right and 1 down moves both selected texts by the same amount: 0 to 20 and
        // 100 to 120, both to y 1.
        drag(view, {30, top + 3}, {50, top + 4});
        QCOMPARE(designer.report().bands[0].objects[0].geometry, QRectF(20, 1, 60, 6));
        QCOMPARE(designer.report().bands[0].objects[1].geometry, QRectF(120, 1, 60, 6));
        // The undo stack holds the text change plus one entry for the joint move, not one entry
        // per object.
        QCOMPARE(designer.undoStack().count(), 2); // the texts, one move
        QVERIFY(designer.save());
        QCOMPARE(TemplateReader::load(file.path).bands[0].objects[1].geometry,
                 QRectF(120, 1, 60, 6));
    }

    void anObjectDroppedOnAnotherBandMovesIntoIt() {
        DesignerRig rig;
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        designer.resize(1200, 800);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* view = designer.findChild<QGraphicsView*>("viewDesigner");
        // The page header's title, dragged into the master band, 2 mm below its top.
        const double from = designer.scene().bandTop(0);
        const double to = designer.scene().bandTop(1);
        // The grab is 3 mm below the title's top and the drop 5 mm below the master band's top.
        // Keeping that offset puts the object at y 2, and x stays 0.
        drag(view, {100, from + 3}, {100, to + 5});
        QVERIFY(designer.report().bands[0].objects.empty());
        QCOMPARE(designer.report().bands[1].objects.size(), size_t(1));
        QCOMPARE(designer.report().bands[1].objects[0].geometry.topLeft(), QPointF(0, 2));
        // The moved object belongs to band 1 and is selected there. A single undo sends it back to
        // the page header.
        QCOMPARE(designer.selection(), (DesignerSelection{1, 0}));
        designer.undoStack().undo();
        QCOMPARE(designer.report().bands[0].objects.size(), size_t(1));
    }

    void aFaultyTemplateOpensWithItsErrorsToRepair() {
        DesignerRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath("rotto.zrep");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The markup has a group header whose condition is empty and a text with a colour that is
        // not #RRGGBB. The designer must still open it and list both faults.
        file.write("<report version='1' units='mm'>\n"
                   "<band type='groupHeader' height='5' condition=''/>\n"
                   "<band type='masterData' dataset='ISC' height='5'><text color='rosso'/></band>\n"
                   "</report>\n");
        file.close();
        ReportDesigner designer(path, {}, rig.datasets, rig.prompter);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* list = designer.findChild<QListWidget*>("listErrori");
        QVERIFY(list->isVisible());
        QStringList listed;
        // The loop starts at the second row, so the first row of the list is left out of the
        // comparison.
        for (int i = 1; i < list->count(); ++i)
            listed << list->item(i)->text();
        QCOMPARE(listed, (QStringList{"riga 2: l'attributo condition è vuoto",
                                      "riga 3: color=\"rosso\" non è un colore #RRGGBB"}));
        // The operator writes the condition in the panel.
        designer.select({0, -1});
        QCoreApplication::processEvents();
        QLineEdit* condition = nullptr;
        // The first visible, empty line edit is taken to be the group header's condition, the only
        // empty field the test expects in that panel.
        for (QLineEdit* edit : designer.findChildren<QLineEdit*>()) {
            if (edit->text().isEmpty() && edit->isVisible() && !condition)
                condition = edit;
        }
        QVERIFY(condition);
        condition->setText("[ISC.\"RCOM\"]");
        // setText does not emit editingFinished, so it is emitted here to commit the value as
        // leaving the field would.
        emit condition->editingFinished();
        QCoreApplication::processEvents();
        // With the condition written, the designer reports no problems and hides the error list,
        // and save succeeds.
        QVERIFY(designer.problems().isEmpty());
        QVERIFY(list->isHidden());
        QVERIFY(designer.save());
        QCOMPARE(TemplateReader::load(path).bands[0].condition, QStringLiteral("[ISC.\"RCOM\"]"));
    }

    // Whatever the designer lets the operator make, the file it writes reads back the same:
    // the panel refuses empty values the template cannot do without.
    void everyTemplateTheDesignerMakesReadsBackTheSame() {
        DesignerRig rig;
        SavedBlank file;
        ReportDesigner designer(file.path, {}, rig.datasets, rig.prompter);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // Every band kind is tried, from 0 through ReportSummary. Kinds the template already has
        // are not added twice.
        for (int k = 0; k <= int(BandKind::ReportSummary); ++k)
            designer.addBand(BandKind(k));
        for (auto kind :
             {ReportObject::Kind::Text, ReportObject::Kind::Line, ReportObject::Kind::Rectangle}) {
            // Each object goes into band 1, so that band holds a text, a line and a rectangle.
            designer.select({1, -1});
            designer.addObject(kind);
        }
        // Every text editor of every band and object emptied, every flag turned.
        const int bands = int(designer.report().bands.size());
        for (int b = 0; b < bands; ++b) {
            const int objects = int(designer.report().bands[size_t(b)].objects.size());
            for (int o = -1; o < objects; ++o) {
                designer.select({b, o});
                QCoreApplication::processEvents();
                auto* panel = designer.findChild<QScrollArea*>("scrollProprieta")->widget();
                for (QLineEdit* edit : panel->findChildren<QLineEdit*>()) {
                    // A spin box holds a line edit of its own. Emptying that one would test the
                    // spin box rather than a text field, so it is skipped.
                    if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                        continue;
                    edit->setText(QString());
                    // editingFinished is emitted by hand because setText does not emit it. An
                    // emptied required field must be refused by the panel, not saved.
                    emit edit->editingFinished();
                    QCoreApplication::processEvents();
                }
                for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
                    box->toggle();
                    QCoreApplication::processEvents();
                }
            }
        }
        QVERIFY(designer.problems().isEmpty());
        QVERIFY(designer.save());
        QStringList warnings;
        // The template must read back equal to the one in memory, with no warnings from the
        // reader.
        QVERIFY(TemplateReader::load(file.path, &warnings) == designer.report());
        QVERIFY(warnings.isEmpty());
    }

    void aNewReportIsSavedInTheReportFolder() {
        DesignerRig rig;
        QTemporaryDir folder;
        // The second argument is the report folder. saveAs offers "nuovo.zrep" inside it, and a
        // cancel returns false.
        ReportDesigner designer({}, folder.path(), rig.datasets, rig.prompter);
        rig.prompter.answerCancel();
        QVERIFY(!designer.saveAs());
        QCOMPARE(rig.prompter.lastProposal, folder.filePath("nuovo.zrep"));
    }

    void theDesignerPreviewsItsReport() {
        DesignerRig rig;
        rig.dm.openBase(rig.dm.ISC);
        ReportDesigner designer({}, {}, rig.datasets, rig.prompter);
        int shown = 0;
        // Stands in for running the preview dialog. It records how many pages the preview
        // received.
        designer.runModal = [&](QDialog& dialog) {
            shown = static_cast<ReportPreview&>(dialog).report().pageCount();
        };
        designer.setRunner(
            [&](auto report) { return ReportEngine(report, rig.datasets.data()).run(); });
        designer.preview();
        // The blank template with the opened ISC base renders as a single page.
        QCOMPARE(shown, 1);
    }

private:
    // Wraps the given band markup into a whole report, then runs it on the fixture's members.
    RenderedReport run(const char* bands) { return m_fixture.run(ReportFixture::report(bands)); }
    // Used as the preview's layout callback: it runs a changed template, such as one after page
    // setup, on the same data.
    RenderedReport runTemplate(std::shared_ptr<const ReportTemplate> report) {
        return ReportEngine(report, m_fixture.data).run();
    }

    ReportFixture m_fixture;
};

// QTEST_MAIN supplies main for the test class. The .moc include is needed because a Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
