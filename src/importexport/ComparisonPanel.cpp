/*
 * Builds the comparison panel. It offers columns 0 to 20 with 3 preselected, leaves the comparison
 * choice empty, and shows the result grid over a ComparisonResultModel the panel owns. Choosing a
 * comparison checks that the import grid has data and a column is chosen. It then clears the
 * result, compares the members list with that grid column, and always ends by refreshing the
 * counters and moving the members list to its first row. The two filter buttons keep the found or
 * the missing rows, and the export writes the result to a new workbook in the temporary folder.
 */
#include "ComparisonPanel.h"

#include "ComparisonPreview.h"
#include "ComparisonResultModel.h"
#include "WorkbookExport.h"
#include "appbase/AppContext.h"
#include "appbase/Settings.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "ui_ComparisonPanel.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

#include <QDir>
#include <QHeaderView>

namespace {

constexpr int kColumnChoices = 21; // "0" to "20"
constexpr int kDefaultColumn = 3;
constexpr int kResultRowHeight = 18;

} // namespace

ComparisonPanel::ComparisonPanel(AppContext& context, GridSource importGrid, QWidget* parent)
    : QWidget(parent), m_context(context), m_importGrid(std::move(importGrid)),
      m_ui(std::make_unique<Ui::ComparisonPanel>()), m_model(new ComparisonResultModel(this)) {
    m_ui->setupUi(this);
    for (int c = 0; c < kColumnChoices; ++c)
        m_ui->cbColonna->addItem(QString::number(c));
    m_ui->cbColonna->setCurrentIndex(kDefaultColumn);
    m_ui->cbConfrontaCF->setCurrentIndex(-1);
    QTableView* grid = m_ui->GridResult;
    grid->setModel(m_model);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(kResultRowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Column widths follow the DatabaseWithFile layout until a comparison sets its own.
    showLayout(ComparisonKind::DatabaseWithFile);
    connectHandlers();
}

ComparisonPanel::~ComparisonPanel() = default;

const ComparisonResult& ComparisonPanel::result() const {
    return m_model->result();
}

void ComparisonPanel::connectHandlers() {
    connect(m_ui->cbConfrontaCF, &QComboBox::activated, this,
            [this](int item) { Guard::run([&] { cbConfrontaCFClick(item); }); });
    // Both buttons share one handler, which tells them apart by objectName, so renaming either in
    // the form changes which rows are kept.
    for (QPushButton* button : {m_ui->bTrovati, m_ui->bNonTrovati})
        connect(button, &QPushButton::clicked, this,
                Guard::slot([this, button] { bNonTrovatiClick(button->objectName()); }));
    connect(m_ui->bEsportaTabella, &QPushButton::clicked, this,
            Guard::slot([this] { bEsportaTabellaClick(); }));
}

void ComparisonPanel::cbConfrontaCFClick(int item) {
    // A grid of two rows or fewer counts as no file to compare with.
    if (m_importGrid()->rowCount() <= 2) {
        m_context.prompter.message(
            QStringLiteral("Apri il file excel con cui confrontare i dati."));
        return;
    }
    const int column = m_ui->cbColonna->currentIndex();
    if (column < 0) {
        m_context.prompter.message(
            QStringLiteral("Seleziona il numero della colonna contenente il codice fiscale."));
        return;
    }
    // Item 0 compares the database with the file and item 1 the file with the database; any other
    // index does nothing.
    if (item == 0)
        ConfrontaDatabaseConFileXls(column);
    else if (item == 1)
        ConfrontaFileXlsConDatabase(column);
}

void ComparisonPanel::ConfrontaDatabaseConFileXls(int column) {
    runComparison(ComparisonKind::DatabaseWithFile, column);
}

void ComparisonPanel::ConfrontaFileXlsConDatabase(int column) {
    runComparison(ComparisonKind::FileWithDatabase, column);
}

void ComparisonPanel::runComparison(ComparisonKind kind, int column) {
    // The empty result and its zero counters are shown before the slow work, so a failure leaves
    // no earlier table on screen.
    m_model->setResult(ComparisonResult(kind));
    showLayout(kind);
    showCounters();
    WaitCursor wait;
    // Not a scope guard: going to the first member may fail (it stores what the card holds,
    // and the server may be gone), and that failure must reach the handler like any other.
    try {
        compare(kind, column);
    } catch (...) {
        finishComparison(); // a failure here takes the place of the first one
        throw;
    }
    finishComparison();
}

void ComparisonPanel::compare(ComparisonKind kind, int column) {
    Dataset& members = m_context.dm.ISC;
    members.checkBrowseMode(); // what the card holds is stored before the list is read
    // The grid is fetched once and kept alive by the shared_ptr for the whole comparison.
    const std::shared_ptr<const GridTable> grid = m_importGrid();
    const std::vector<ListedMember> listed = listedMembers(members);
    // Only one of the two comparisons runs, and its result replaces the empty one set by
    // runComparison.
    m_model->setResult(kind == ComparisonKind::DatabaseWithFile
                           ? compareDatabaseWithFile(listed, *grid, column)
                           : compareFileWithDatabase(listed, *grid, column));
}

void ComparisonPanel::finishComparison() {
    showCounters();
    // This call can fail, which is why runComparison calls it in both paths rather than from a
    // scope guard.
    m_context.dm.ISC.first();
}

void ComparisonPanel::showLayout(ComparisonKind kind) {
    const auto& layout = comparisonLayout(kind);
    // One width is set per column of the kind's layout; columns beyond the layout keep their
    // widths.
    for (int c = 0; c < int(layout.size()); ++c)
        m_ui->GridResult->setColumnWidth(c, layout[size_t(c)].width);
}

void ComparisonPanel::showCounters() {
    const ComparisonResult& r = m_model->result();
    m_ui->LabelGridResultCount->setText(QString::number(r.compared));
    m_ui->LabelFound->setText(QString::number(r.found));
    m_ui->LabelNotFound->setText(QString::number(r.notFound));
    m_ui->LabelRepeated->setText(QString::number(r.repeated));
}

void ComparisonPanel::bNonTrovatiClick(const QString& buttonName) {
    // A true argument keeps the found rows, a false one the missing rows.
    m_model->keepOnly(buttonName == m_ui->bTrovati->objectName());
    // The count leaves out the result table's first two rows: with 12 rows kept it shows 10.
    m_ui->LabelGridResultCount->setText(QString::number(result().rowCount() - 2));
}

void ComparisonPanel::bEsportaTabellaClick() {
    const QString caption = QStringLiteral("Zelva: anteprima tabella risultati");
    WaitCursor wait;
    const QString folder = m_context.settings.dataFolder().temp();
    // mkpath also succeeds when the folder already exists; only a failure to create it stops the
    // preview.
    if (!QDir().mkpath(folder)) {
        m_context.prompter.error(caption, QStringLiteral("Impossibile creare la cartella \"%1\".")
                                              .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // Old previews are removed before the new one is written, so the folder does not grow with
    // every export.
    ComparisonPreview::removeOldPreviews(folder);
    QString failure;
    // A false return shows failure in an error box.
    if (!StringGridToExcelSheet(result(), QStringLiteral("Tabella risultati"),
                                ComparisonPreview::newPath(folder), true, m_context.desktop,
                                &failure))
        m_context.prompter.error(caption, failure);
}
