// The preview (navigation, find, zoom, export, print, page setup) and the designer (fields
// dropped on bands, moving with the mouse on the grid, the property panel, undo and redo,
// bands added, saving and closing), driven as an operator would.
#include "ReportFixture.h"
#include "data/DataModule.h"
#include "reportengine/ReportDatasets.h"
#include "reportengine/TemplateReader.h"
#include "reportengine/TemplateWriter.h"
#include "reports/DesignerScene.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportPreview.h"
#include "support/FakePrompter.h"

#include <QGraphicsView>
#include <QLabel>
#include <QMimeData>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const char* const kList =
    "<band type='pageHeader' height='10'><text x='0' y='0' width='100' "
    "height='8'>Elenco</text></band>"
    "<band type='masterData' dataset='ISC' height='5'><text x='0' y='0' width='60' height='5'>"
    "[ISC.\"COGN\"] [ISC.\"NOME\"]</text></band>"
    "<band type='pageFooter' height='6'><text x='0' y='0' width='100' height='5'>Pagina [Page] di "
    "[TotalPages]</text></band>";

// A designer on a data module connected to a fresh database.
struct DesignerRig {
    DesignerRig() : dm(prompter), datasets(dm) {
        dm.Conn.setTarget(db.target());
        dm.Conn.connect();
    }
    TestDatabase db;
    FakePrompter prompter;
    DataModule dm;
    ReportDatasets datasets;
};

QPoint onView(QGraphicsView* view, const QPointF& scenePoint) {
    return view->mapFromScene(scenePoint);
}

} // namespace

class TestReportWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_fixture.addMembers(120); }

    // ---------------------------------------------------------------- preview

    void previewNavigatesThePages() {
        FakePrompter prompter;
        ReportPreview preview(run(kList), {}, prompter);
        auto* spin = preview.findChild<QSpinBox*>("spinPagina");
        QCOMPARE(preview.findChild<QLabel*>("LabelPagine")->text(), QStringLiteral("di 3"));
        QVERIFY(!preview.findChild<QToolButton*>("bPaginaPrecedente")->isEnabled());
        preview.findChild<QToolButton*>("bUltimaPagina")->click();
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(spin->value(), 3);
        QVERIFY(!preview.findChild<QToolButton*>("bPaginaSuccessiva")->isEnabled());
        spin->setValue(2);
        QCOMPARE(preview.currentPage(), 1);
        preview.showPage(10);
        QCOMPARE(preview.currentPage(), 2);
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(preview.findChild<QToolButton*>("bModifica")->isHidden());
    }

    void previewFindsTextsPageAfterPage() {
        FakePrompter prompter;
        ReportPreview preview(run(kList), {}, prompter);
        // 52 rows a page: the hundredth member is on page 2, above its footer.
        QVERIFY(preview.findNext("cognome100"));
        QCOMPARE(preview.currentPage(), 1);
        const Primitive& found = preview.report().pages[1].items[size_t(preview.highlighted())];
        QCOMPARE(found.text, QStringLiteral("COGNOME100 NOME100"));
        QVERIFY(preview.findNext("Pagina"));
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(preview.findNext("Pagina"));
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(preview.findNext("Pagina"));
        QCOMPARE(preview.currentPage(), 0); // from the top again
        QVERIFY(!preview.findNext("ASSENTE"));
        QCOMPARE(preview.notice(), QStringLiteral("Testo \"ASSENTE\" non trovato."));
        QCOMPARE(preview.highlighted(), -1);
    }

    void previewZoomScalesThePage() {
        FakePrompter prompter;
        ReportPreview preview(run(kList), {}, prompter);
        QWidget* page = preview.findChild<QScrollArea*>("scrollPagina")->widget();
        const int width = page->width();
        preview.setZoom(2.0);
        QVERIFY(std::abs(page->width() - 2 * width) < 30);
    }

    void previewExportsWhereTheOperatorChooses() {
        FakePrompter prompter;
        QTemporaryDir dir;
        ReportPreview preview(run(kList), {}, prompter);
        prompter.answerText(dir.filePath("elenco")); // the ending is added
        QVERIFY(preview.exportAs(ReportExport::Format::Csv));
        QVERIFY(QFileInfo(dir.filePath("elenco.csv")).size() > 0);
        QVERIFY(preview.notice().contains("elenco.csv"));
        prompter.answerCancel();
        QVERIFY(!preview.exportAs(ReportExport::Format::Pdf));
    }

    void previewPrintsThePagesChosen() {
        FakePrompter prompter;
        QTemporaryDir dir;
        ReportPreview preview(run(kList), {}, prompter);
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

    void pageSetupLaysTheReportOutAgain() {
        FakePrompter prompter;
        ReportPreview preview(
            run(kList), [this](auto report) { return runTemplate(report); }, prompter);
        preview.choosePageLayout = [](QPageLayout& layout) {
            layout.setOrientation(QPageLayout::Landscape);
            return true;
        };
        preview.pageSetup();
        QCOMPARE(preview.report().report->page.size(), QSizeF(297, 210));
        QCOMPARE(preview.report().report->page.paper, QStringLiteral("A4"));
        QCOMPARE(preview.report().pageCount(), 4); // 34 rows a page instead of 52
    }

    // ---------------------------------------------------------------- designer

    void aNewReportIsA4WithArial10() {
        DesignerRig rig;
        ReportDesigner designer({}, rig.datasets, rig.prompter);
        QVERIFY(designer.report() == ReportTemplate::blank());
        QCOMPARE(designer.report().page.size(), QSizeF(210, 297));
        QCOMPARE(designer.report().page.marginLeft, 10.0);
        QCOMPARE(designer.report().bands[0].objects[0].fontFamily, QStringLiteral("Arial"));
        QCOMPARE(designer.report().bands[0].objects[0].fontSize, 10.0);
        QVERIFY(designer.windowTitle().contains("nuovo report"));
    }

    void aFieldDroppedOnABandBecomesItsReference() {
        DesignerRig rig;
        ReportDesigner designer({}, rig.datasets, rig.prompter);
        designer.resize(1200, 800);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* tree = designer.findChild<QTreeWidget*>("treeCampi");
        QTreeWidgetItem* isc = tree->findItems("ISC", Qt::MatchExactly).value(0);
        QVERIFY(isc);
        QTreeWidgetItem* cogn = nullptr;
        for (int i = 0; i < isc->childCount(); ++i) {
            if (isc->child(i)->text(0) == "COGN")
                cogn = isc->child(i);
        }
        QVERIFY(cogn);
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
        QCOMPARE(added.geometry.topLeft(), QPointF(20, 1));
        QCOMPARE(designer.selection(), (DesignerSelection{1, 0}));
        QVERIFY(designer.isModified());

        designer.undoStack().undo();
        QVERIFY(designer.report().bands[1].objects.empty());
        QVERIFY(!designer.isModified());
        designer.undoStack().redo();
        QCOMPARE(designer.report().bands[1].objects[0].text, QStringLiteral("[ISC.\"COGN\"]"));
    }

    void objectsMoveWithTheMouseOnTheGrid() {
        DesignerRig rig;
        ReportDesigner designer({}, rig.datasets, rig.prompter);
        designer.resize(1200, 800);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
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
        ReportDesigner designer({}, rig.datasets, rig.prompter);
        designer.show();
        QVERIFY(QTest::qWaitForWindowActive(&designer));
        designer.select({0, 0});
        QCoreApplication::processEvents(); // the new editors show
        auto* text = designer.findChild<QPlainTextEdit*>("eTestoOggetto");
        QVERIFY(text);
        text->setFocus();
        text->setPlainText("Elenco di [ISC.\"COGN");
        designer.findChild<QGraphicsView*>("viewDesigner")->setFocus();
        QCoreApplication::processEvents();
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
        QCOMPARE(designer.findChild<QPlainTextEdit*>("eTestoOggetto"), text); // the panel stayed
    }

    void bandsAreAddedInTheirPlaceOncePerKind() {
        DesignerRig rig;
        ReportDesigner designer({}, rig.datasets, rig.prompter);
        designer.addBand(BandKind::GroupHeader);
        QCOMPARE(designer.report().bands[1].kind, BandKind::GroupHeader);
        QCOMPARE(designer.report().bands[1].condition, QStringLiteral("[ISC.\"COGN\"]"));
        QCOMPARE(designer.selection(), (DesignerSelection{1, -1}));
        designer.addBand(BandKind::ReportSummary);
        QCOMPARE(designer.report().bands.back().kind, BandKind::ReportSummary);
        const size_t count = designer.report().bands.size();
        designer.addBand(BandKind::PageHeader);
        QCOMPARE(designer.report().bands.size(), count);
        designer.select({1, -1});
        designer.removeSelected();
        QCOMPARE(designer.report().bands[1].kind, BandKind::MasterData);
        designer.undoStack().undo();
        QCOMPARE(designer.report().bands[1].kind, BandKind::GroupHeader);
    }

    void savingWritesWhatTheDesignerShows() {
        DesignerRig rig;
        QTemporaryDir dir;
        ReportDesigner designer({}, rig.datasets, rig.prompter);
        designer.addObject(ReportObject::Kind::Rectangle);
        rig.prompter.answerText(dir.filePath("prova")); // ".zrep" is added
        QVERIFY(designer.save());
        QCOMPARE(designer.path(), dir.filePath("prova.zrep"));
        QVERIFY(!designer.isModified());
        QVERIFY(TemplateReader::load(designer.path()) == designer.report());
        QVERIFY(designer.windowTitle().endsWith("prova.zrep"));
    }

    void closingAsksToSaveChanges_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("discarded") << false;
    }

    void closingAsksToSaveChanges() {
        QFETCH(bool, save);
        DesignerRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath("elenco.zrep");
        TemplateWriter::save(ReportTemplate::blank(), path);
        ReportDesigner designer(path, rig.datasets, rig.prompter);
        designer.addBand(BandKind::ReportSummary);
        save ? rig.prompter.answerYes() : rig.prompter.answerNo();
        designer.reject();
        QVERIFY(
            rig.prompter.asked(FakePrompter::Kind::Question, "Salvare le modifiche al report?"));
        QCOMPARE(TemplateReader::load(path).band(BandKind::ReportSummary) != nullptr, save);
    }

    void theDesignerPreviewsItsReport() {
        DesignerRig rig;
        rig.dm.openBase(rig.dm.ISC);
        ReportDesigner designer({}, rig.datasets, rig.prompter);
        int shown = 0;
        designer.runModal = [&](QDialog& dialog) {
            shown = static_cast<ReportPreview&>(dialog).report().pageCount();
        };
        designer.setRunner(
            [&](auto report) { return ReportEngine(report, rig.datasets.data()).run(); });
        designer.preview();
        QCOMPARE(shown, 1);
    }

private:
    RenderedReport run(const char* bands) { return m_fixture.run(ReportFixture::report(bands)); }
    RenderedReport runTemplate(std::shared_ptr<const ReportTemplate> report) {
        return ReportEngine(report, m_fixture.data).run();
    }

    ReportFixture m_fixture;
};

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
