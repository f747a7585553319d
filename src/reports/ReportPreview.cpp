/*
 * Shows a rendered report in a dialog with one page at a time, thumbnails, navigation, zoom, find,
 * printing, export and page setup. The dialog owns the report, and PageCanvas and PageThumbnails
 * keep only a pointer to it, so setReport must refresh both after it is replaced. showPage is the
 * central step: it clamps the page, redraws the canvas and syncs the spin box, buttons and
 * thumbnail selection. Page setup edits a copy of the template and shows whatever m_rerun renders
 * from it. Printing goes through the member hooks choosePrinter and spool.
 */
#include "ReportPreview.h"

#include "PrintJob.h"
#include "ReportProgress.h"
#include "common/AppError.h"
#include "common/Prompter.h"
#include "reportengine/PagePainter.h"
#include "ui_ReportPreview.h"
#include "widgets/Guard.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

namespace {

// Screen pixels per millimetre at 100 %.
double screenPixelsPerMm(const QWidget* widget) {
    // logicalDpiX is in dots per inch, so dividing by 25.4 gives pixels per millimetre; e.g. 96
    // dpi gives about 3.78.
    return widget->logicalDpiX() / 25.4;
}

// Translucent black drawn 3 pixels down and right of the paper as its shadow.
const QColor kPaperShadow(0, 0, 0, 60);

} // namespace

// The page shown, drawn at the zoom.
class PageCanvas : public QWidget {
public:
    explicit PageCanvas(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

    // Stores a pointer rather than a copy, so the report must outlive the canvas's use of it. The
    // widget is resized to the page at the zoom plus kBorder on each side; e.g. a 210 mm page at
    // 96 dpi and 100 % gives 793 + 24 = 817 pixels.
    void display(const RenderedReport* report, int page, double zoom, int highlight) {
        m_report = report;
        m_page = page;
        m_zoom = zoom;
        m_highlight = highlight;
        const QSizeF mm = report->report->page.size();
        const double scale = screenPixelsPerMm(this) * zoom;
        resize(int(mm.width() * scale) + 2 * kBorder, int(mm.height() * scale) + 2 * kBorder);
        update();
    }

    // The device position of a primitive of the page shown, for scrolling to a found text.
    QPoint positionOf(const Primitive& item) const {
        // Uses the same scale and border as display and paintEvent, so the point lands where the
        // item is drawn.
        const double scale = screenPixelsPerMm(this) * m_zoom;
        return QPoint(kBorder + int(item.rect.x() * scale), kBorder + int(item.rect.y() * scale));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        // An out-of-range page, as in a report with no pages, leaves only the dark background.
        if (!m_report || m_page < 0 || m_page >= m_report->pageCount())
            return;
        const QRect paper = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
        painter.fillRect(paper.translated(3, 3), kPaperShadow);
        painter.fillRect(paper, Qt::white);
        // PagePainter draws page millimetres scaled from the paper's top-left corner and marks the
        // item whose index is m_highlight.
        painter.translate(paper.topLeft());
        PagePainter(*m_report, painter, screenPixelsPerMm(this) * m_zoom)
            .paint(m_page, m_highlight);
    }

private:
    // Dark margin in pixels around the paper, which also leaves room for the shadow offset.
    static constexpr int kBorder = 12;
    const RenderedReport* m_report = nullptr;
    int m_page = 0;
    double m_zoom = 1;
    int m_highlight = -1;
};

// Page thumbnails, drawn when the list first shows them.
class PageThumbnails : public QAbstractListModel {
public:
    static constexpr int kWidth = 110;

    explicit PageThumbnails(QObject* parent) : QAbstractListModel(parent) {}

    // Resetting the model drops pixmaps cached for the previous report and makes views ask
    // rowCount again.
    void setReport(const RenderedReport* report) {
        beginResetModel();
        m_report = report;
        m_cache.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: child indexes have no rows, and without a report there are none.
        return parent.isValid() || !m_report ? 0 : m_report->pageCount();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!m_report || !index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role == Qt::DecorationRole)
            return thumbnail(index.row());
        return {};
    }

private:
    // Renders a page the first time it is asked for and caches it by page number; the cache is
    // mutable so the const data() can fill it. E.g. a 210 x 297 mm page gives a scale of about
    // 0.524 pixels per mm and a 110 x 155 pixmap.
    QPixmap thumbnail(int page) const {
        auto found = m_cache.find(page);
        if (found != m_cache.end())
            return *found;
        const QSizeF mm = m_report->report->page.size();
        const double scale = kWidth / mm.width();
        QPixmap pixmap(kWidth, int(mm.height() * scale));
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        painter.setPen(Qt::gray);
        // The frame is shrunk by one pixel so its right and bottom edges fall inside the pixmap.
        painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
        PagePainter(*m_report, painter, scale).paint(page);
        painter.end();
        return *m_cache.insert(page, pixmap);
    }

    const RenderedReport* m_report = nullptr;
    mutable QHash<int, QPixmap> m_cache;
};

// The zoom choices are filled and the hooks installed before setReport runs last, because showPage
// relies on the canvas, the thumbnail model and the controls set up here.
ReportPreview::ReportPreview(RenderedReport report, Runner rerun, Prompter& prompter,
                             QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportPreview>()), m_rerun(std::move(rerun)),
      m_prompter(prompter) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_canvas = new PageCanvas(m_ui->scrollPagina);
    m_ui->scrollPagina->setWidget(m_canvas);
    m_thumbnails = new PageThumbnails(this);
    m_ui->listMiniature->setModel(m_thumbnails);
    m_ui->listMiniature->setViewMode(QListView::IconMode);
    m_ui->listMiniature->setFlow(QListView::TopToBottom);
    m_ui->listMiniature->setWrapping(false);
    // Icons are kWidth wide and 1.5 times as tall, e.g. 110 x 165, which holds a portrait
    // thumbnail like the 110 x 155 one above.
    m_ui->listMiniature->setIconSize(QSize(PageThumbnails::kWidth, PageThumbnails::kWidth * 3 / 2));
    m_ui->listMiniature->setUniformItemSizes(true);
    m_ui->listMiniature->setMaximumWidth(PageThumbnails::kWidth + 40);
    // The splitter's second pane takes any extra space when the dialog grows.
    m_ui->splitterPreview->setStretchFactor(1, 1);
    fillZoomChoices();
    // Limits the dialog's page range to the report's pages; a cancelled dialog returns false, and
    // print then does nothing.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, m_report.pageCount());
        return dialog.exec() == QDialog::Accepted;
    };
    // QPageSetupDialog edits a printer, so the layout goes through a temporary QPrinter and is
    // written back only when the dialog is accepted.
    choosePageLayout = [this](QPageLayout& layout) {
        QPrinter printer;
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        layout = printer.pageLayout();
        return true;
    };
    // printOn passes this function on to PrintJob::print.
    spool = PrintJob::spoolToCups;
    connectControls();
    // The edit button stays hidden until setEditor supplies an editor.
    m_ui->bModifica->hide();
    // The first export proposes the home folder, and later ones reuse the folder of the last
    // target.
    m_lastExportFolder = QDir::homePath();
    setReport(std::move(report));
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::connectControls() {
    connect(m_ui->bStampa, &QToolButton::clicked, this, Guard::slot([this] { print(); }));
    connect(m_ui->bImpostaPagina, &QToolButton::clicked, this,
            Guard::slot([this] { pageSetup(); }));
    auto* exports = new QMenu(m_ui->bEsporta);
    // Adds one menu entry per listed format, each passing its format to exportAs.
    for (auto format :
         {ReportExport::Format::Pdf, ReportExport::Format::Xlsx, ReportExport::Format::Docx,
          ReportExport::Format::Csv, ReportExport::Format::CsvPages}) {
        exports->addAction(ReportExport::captionOf(format) + "...", this,
                           Guard::slot([this, format] { exportAs(format); }));
    }
    m_ui->bEsporta->setMenu(exports);
    connect(m_ui->bPrimaPagina, &QToolButton::clicked, this, [this] { showPage(0); });
    // Targets out of range, such as -1 on the first page, are clamped by showPage.
    connect(m_ui->bPaginaPrecedente, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_ui->bPaginaSuccessiva, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_ui->bUltimaPagina, &QToolButton::clicked, this,
            [this] { showPage(m_report.pageCount() - 1); });
    // The spin box counts from 1 and pages from 0; updateNavigation blocks its signals, so setting
    // it there does not come back here.
    connect(m_ui->spinPagina, &QSpinBox::valueChanged, this,
            [this](int page) { showPage(page - 1); });
    connect(m_ui->listMiniature, &QListView::clicked, this,
            [this](const QModelIndex& index) { showPage(index.row()); });
    // activated fires on every user choice, even of the same entry, so a fit mode is recomputed
    // each time it is picked, but not when the window resizes.
    connect(m_ui->cbZoom, &QComboBox::activated, this, [this](int index) { zoomChosen(index); });
    const auto find = [this] { findNext(m_ui->eTrova->text()); };
    connect(m_ui->bTrova, &QToolButton::clicked, this, find);
    connect(m_ui->eTrova, &QLineEdit::returnPressed, this, find);
    connect(m_ui->bModifica, &QToolButton::clicked, this, Guard::slot([this] { editClicked(); }));
    connect(m_ui->bChiudi, &QToolButton::clicked, this, &QDialog::accept);
}

void ReportPreview::fillZoomChoices() {
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_ui->cbZoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    m_ui->cbZoom->addItem(QStringLiteral("Larghezza pagina"), -1.0);
    m_ui->cbZoom->addItem(QStringLiteral("Pagina intera"), -2.0);
    // Index 2 is the 100 % entry.
    m_ui->cbZoom->setCurrentIndex(2);
}

void ReportPreview::zoomChosen(int index) {
    const double choice = m_ui->cbZoom->itemData(index).toDouble();
    if (choice > 0) {
        setZoom(choice);
        return;
    }
    const QSizeF mm = m_report.report->page.size();
    // The fit modes measure the viewport less 30 pixels on each axis; e.g. a 900-pixel-wide
    // viewport, a 210 mm page and 96 dpi give byWidth = 870 / 793.7, about 1.10.
    const QSize room = m_ui->scrollPagina->viewport()->size() - QSize(30, 30);
    const double perMm = screenPixelsPerMm(this);
    const double byWidth = room.width() / (mm.width() * perMm);
    const double byHeight = room.height() / (mm.height() * perMm);
    // Whole page takes the smaller factor so both width and height fit.
    setZoom(choice == -1.0 ? byWidth : std::min(byWidth, byHeight));
}

void ReportPreview::setReport(RenderedReport report) {
    m_report = std::move(report);
    // A match from the previous report would point at wrong pages and items, so it is dropped.
    m_found = {-1, -1};
    setWindowTitle(m_report.report->name.isEmpty()
                       ? QStringLiteral("Anteprima di stampa")
                       : QStringLiteral("Anteprima di stampa - %1").arg(m_report.report->name));
    m_thumbnails->setReport(&m_report);
    // -1 differs from every real page, so showPage below always scrolls to the top, even when page
    // 0 was already shown.
    m_page = -1;
    showPage(0);
}

void ReportPreview::setNotice(const QString& text) {
    m_ui->LabelStato->setText(text);
}

QString ReportPreview::notice() const {
    return m_ui->LabelStato->text();
}

void ReportPreview::showPage(int page) {
    // Keeps the page within 0 to pageCount - 1; with no pages the range collapses to 0, and the
    // canvas then draws no paper.
    page = std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
    if (page != m_page)
        m_ui->scrollPagina->verticalScrollBar()->setValue(0); // a new page shows from its top
    m_page = page;
    // The canvas is redrawn even when the page is unchanged, which refreshes the zoom and the
    // highlight.
    m_canvas->display(&m_report, m_page, m_zoom, highlighted());
    updateNavigation();
}

void ReportPreview::updateNavigation() {
    const int pages = m_report.pageCount();
    const QSignalBlocker block(m_ui->spinPagina);
    // The maximum is at least 1, so an empty report still has a valid spin range.
    m_ui->spinPagina->setMaximum(std::max(1, pages));
    m_ui->spinPagina->setValue(m_page + 1);
    m_ui->LabelPagine->setText(QStringLiteral("di %1").arg(pages));
    m_ui->bPrimaPagina->setEnabled(m_page > 0);
    m_ui->bPaginaPrecedente->setEnabled(m_page > 0);
    m_ui->bPaginaSuccessiva->setEnabled(m_page + 1 < pages);
    m_ui->bUltimaPagina->setEnabled(m_page + 1 < pages);
    m_ui->listMiniature->setCurrentIndex(m_thumbnails->index(m_page));
}

void ReportPreview::setZoom(double factor) {
    // Zoom is kept between 10 % and 800 %, which also bounds the fit modes on very small or large
    // viewports.
    m_zoom = std::clamp(factor, 0.1, 8.0);
    // Unlike showPage, this keeps the scroll position and leaves the navigation controls alone.
    m_canvas->display(&m_report, m_page, m_zoom, highlighted());
}

int ReportPreview::highlighted() const {
    // The found item is highlighted only while its page is shown.
    return m_found.first == m_page ? m_found.second : -1;
}

// Searches from just after the last match, or from the top of the shown page when there is none,
// and wraps to the report's start once. A negative page in the result from find means no match.
bool ReportPreview::findNext(const QString& text) {
    if (text.isEmpty())
        return false;
    // E.g. a previous match at page 2, item 5 continues the search at page 2, item 6.
    std::pair<int, int> found = m_found.first >= 0
                                    ? m_report.find(text, m_found.first, m_found.second + 1)
                                    : m_report.find(text, m_page, 0);
    if (found.first < 0)
        found = m_report.find(text, 0, 0); // from the top again
    // With no match anywhere, the old highlight is cleared and the same page is redrawn without
    // it.
    if (found.first < 0) {
        m_found = {-1, -1};
        setNotice(QStringLiteral("Testo \"%1\" non trovato.").arg(text));
        showPage(m_page);
        return false;
    }
    m_found = found;
    setNotice(QStringLiteral("\"%1\" a pagina %2.").arg(text).arg(found.first + 1));
    showPage(found.first);
    // The matched item is taken from the page just shown and scrolled into view with 50 and 100
    // pixels of margin.
    const Primitive& item = m_report.pages[size_t(found.first)].items[size_t(found.second)];
    const QPoint at = m_canvas->positionOf(item);
    m_ui->scrollPagina->ensureVisible(at.x(), at.y(), 50, 100);
    return true;
}

void ReportPreview::print() {
    // Starts from the report's own page layout, and full-page mode puts the origin at the paper
    // edge, where report coordinates start.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayoutOf(m_report.report->page));
    printer.setFullPage(true);
    printer.setDocName(m_report.report->name);
    // A range of 0 to 0 means none is preset, so the dialog starts with all pages.
    printer.setFromTo(0, 0);
    if (!choosePrinter(printer))
        return;
    printOn(printer);
}

// Works with any configured printer, not only one from the dialog, and turns its one-based range
// into zero-based pages; e.g. pages 3 to 5 give first 2 and last 4, and a range past the end stops
// at the last page.
void ReportPreview::printOn(QPrinter& printer) {
    printer.setFullPage(true);
    int first = 0;
    int last = m_report.pageCount() - 1;
    // A fromPage of 0 means no range was chosen, so every page prints.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_page;
    }
    // An empty range, e.g. a fromPage past the last page, prints nothing and leaves the notice
    // unchanged.
    if (first > last)
        return;
    ReportProgress progress(this, QStringLiteral("Stampa del report..."));
    try {
        PrintJob::print(m_report, printer, first, last, progress.callback(), spool);
    } catch (const OperationAborted&) {
        setNotice(QStringLiteral("Stampa annullata: nulla è stato inviato alla stampante."));
        throw;
    }
    setNotice(QStringLiteral("Inviate alla stampante %1 pagine.").arg(last - first + 1));
}

void ReportPreview::pageSetup() {
    QPageLayout layout = pageLayoutOf(m_report.report->page);
    // The margins below are given in millimetres, so the layout's units are set first.
    layout.setUnits(QPageLayout::Millimeter);
    const ReportPage& page = m_report.report->page;
    layout.setMargins(
        QMarginsF(page.marginLeft, page.marginTop, page.marginRight, page.marginBottom));
    if (choosePageLayout(layout))
        applyPageLayout(layout);
}

void ReportPreview::applyPageLayout(const QPageLayout& layout) {
    // Works on a copy of the template, so the shown report stays as it is until m_rerun returns a
    // new rendering for setReport.
    auto changed = std::make_shared<ReportTemplate>(*m_report.report);
    ReportPage& page = changed->page;
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    // Starts as Custom and takes any standard paper within 1 mm in both sides; when several names
    // match, the last one in paperNames wins.
    page.paper = QStringLiteral("Custom");
    for (const QString& name : ReportPage::paperNames()) {
        const QSizeF standard = ReportPage::paperSize(name);
        if (standard.isValid() && std::abs(standard.width() - size.width()) < 1 &&
            std::abs(standard.height() - size.height()) < 1)
            page.paper = name;
    }
    // customSize is stored even when a standard name matched.
    page.customSize = size;
    page.orientation = layout.orientation() == QPageLayout::Landscape
                           ? ReportPage::Orientation::Landscape
                           : ReportPage::Orientation::Portrait;
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    page.marginLeft = margins.left();
    page.marginTop = margins.top();
    page.marginRight = margins.right();
    page.marginBottom = margins.bottom();
    setReport(m_rerun(changed));
}

// Proposes name.suffix in the last export folder, using report when the template has no name;
// returns false only when the save dialog is cancelled.
bool ReportPreview::exportAs(ReportExport::Format format) {
    const QString name =
        m_report.report->name.isEmpty() ? QStringLiteral("report") : m_report.report->name;
    const std::optional<QString> path = m_prompter.saveFile(
        QStringLiteral("Esporta il report"),
        QDir(m_lastExportFolder).filePath(name + u'.' + ReportExport::suffixOf(format)),
        ReportExport::filterOf(format));
    if (!path)
        return false;
    QString target = *path;
    // A chosen path whose suffix belongs to another format, or that has none, gets this format's
    // suffix appended.
    if (ReportExport::formatOf(target) != format)
        target += u'.' + ReportExport::suffixOf(format);
    ReportProgress progress(this, QStringLiteral("Esportazione del report..."));
    const ReportExport::Notes notes =
        ReportExport::write(m_report, format, target, progress.callback());
    // The folder is remembered only after write has returned.
    m_lastExportFolder = QFileInfo(target).absolutePath();
    setNotice(QStringLiteral("Report esportato in %1").arg(QDir::toNativeSeparators(target)));
    // Notes mean the file was written but with caveats; they are shown together, one per line.
    if (!notes.isEmpty()) {
        m_prompter.warning(QStringLiteral("Zelva: esportazione del report"),
                           QStringLiteral("Il report è stato esportato in %1, ma:\n%2")
                               .arg(QDir::toNativeSeparators(target), notes.join(u'\n')));
    }
    return true;
}

// An empty function hides the edit button again, and editClicked then does nothing.
void ReportPreview::setEditor(std::function<std::optional<RenderedReport>()> edit) {
    m_edit = std::move(edit);
    m_ui->bModifica->setVisible(bool(m_edit));
}

void ReportPreview::editClicked() {
    if (!m_edit)
        return;
    // An empty result from the editor leaves the current report shown.
    if (std::optional<RenderedReport> again = m_edit())
        setReport(std::move(*again));
}

// PageUp and PageDown change pages instead of scrolling the view, Find moves focus to the search
// box, and Print runs through Guard::run like the button; other keys go to QDialog.
void ReportPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageDown) {
        showPage(m_page + 1);
    } else if (event->key() == Qt::Key_PageUp) {
        showPage(m_page - 1);
    } else if (event->matches(QKeySequence::Find)) {
        m_ui->eTrova->setFocus();
        m_ui->eTrova->selectAll();
    } else if (event->matches(QKeySequence::Print)) {
        Guard::run([this] { print(); });
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // the find box's Enter must not close the dialog
    } else {
        QDialog::keyPressEvent(event);
    }
}
