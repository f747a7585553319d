/*
 * Runs the import tab: it loads a file into the grid, sorts the grid by a clicked header, and
 * imports or updates members from it. A file goes from the dialog through loadFile and
 * readShowingProgress to showGrid, which hands a new shared table to the model. The shown table is
 * never changed in place, so a sort works on a copy. The import and the update each build a plan
 * and ask for confirmation with its problem rows listed. Each then goes through runLong, which
 * disables the tab's commands, shows progress and the stop button, and runs the closing steps
 * after a success, a stop or a failure.
 */
#include "ImportTab.h"

#include "BackgroundWork.h"
#include "ImportFile.h"
#include "ImportGridModel.h"
#include "NationalImport.h"
#include "NationalRun.h"
#include "NationalUpdate.h"
#include "ProgressPump.h"
#include "appbase/AppContext.h"
#include "common/AppError.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "ui_ImportTab.h"
#include "widgets/Guard.h"
#include "widgets/SplitButton.h"
#include "widgets/WaitCursor.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

const QString kFileDialogTitle = QStringLiteral("Carica i dati in tabella dai file supportati.");
const QString kFileFilter = QStringLiteral("File supportati (*.xls *.xlsx *.csv *.txt)");
const QString kCheckCaption = QStringLiteral("Zelva: verifica dati");
const QString kConfirmCaption = QStringLiteral("Zelva: richiesta di conferma");
const QString kImportItem = QStringLiteral("IMPORTA iscritti dal database nazionale");
const QString kUpdateItem = QStringLiteral("AGGIORNA iscritti dal database nazionale");
constexpr int kMenuPointSize = 12;

// The members as the members list shows them now (filter and order), for the update.
std::vector<MemberKey> shownMembers(Dataset& members) {
    std::vector<MemberKey> keys;
    keys.reserve(size_t(members.recordCount()));
    // The field indexes are looked up once; then each record position from 0 to recordCount - 1
    // yields one key.
    const int id = members.fieldIndex(QStringLiteral("ID"));
    const int cf = members.fieldIndex(QStringLiteral("CF"));
    const int grade = members.fieldIndex(QStringLiteral("GRADO"));
    for (int p = 0; p < members.recordCount(); ++p)
        keys.push_back(
            {members.valueAt(p, id), members.valueAt(p, cf), members.valueAt(p, grade).toString()});
    return keys;
}

} // namespace

ImportTab::ImportTab(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_ui(std::make_unique<Ui::ImportTab>()),
      m_model(new ImportGridModel(this)), m_pump(std::make_unique<ProgressPump>()) {
    m_ui->setupUi(this);
    m_ui->Grid->setModel(m_model);
    m_ui->Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Header clicks are what sort the grid, through GridMouseUp.
    m_ui->Grid->horizontalHeader()->setSectionsClickable(true);
    m_ui->SplitterImportazione->setStretchFactor(0, 3);
    m_ui->SplitterImportazione->setStretchFactor(1, 1);
    m_ui->SplitterImportazione->setStretchFactor(2, 1);
    makeSplitButton(m_ui->bGestioneGrid);
    connectHandlers();
}

ImportTab::~ImportTab() = default;

std::shared_ptr<const GridTable> ImportTab::grid() const {
    return m_model->table();
}

void ImportTab::connectHandlers() {
    connect(m_ui->bSelezionaFile, &QPushButton::clicked, this,
            Guard::slot([this] { bSelezionaFileClick(); }));
    connect(m_ui->bGestioneGrid, &QToolButton::clicked, this,
            Guard::slot([this] { bGestioneGridImportazione(); }));
    // The stop button is connected directly: it only sets a flag and disables itself.
    connect(m_ui->bInterrompi, &QPushButton::clicked, this, [this] { bInterrompiClick(); });
    connect(m_ui->Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guard::run([&] { GridMouseUp(column); }); });
}

// ---------------------------------------------------------------- loading

void ImportTab::bSelezionaFileClick() {
    const std::optional<QString> path =
        m_context.prompter.openFile(kFileDialogTitle, QString(), kFileFilter);
    // A cancelled dialog loads nothing.
    if (path)
        loadFile(*path);
}

void ImportTab::loadFile(const QString& path) {
    WaitCursor wait;
    m_ui->Grid->hide(); // filled out of sight, drawn once
    m_ui->MemoAggiorna->clear();
    m_ui->LabelCurRow->setText(QStringLiteral("0"));
    m_ui->LabelRowCount->setText(QStringLiteral("0"));
    m_ui->LabelMemoCount->setText(QStringLiteral("..."));
    // Runs however loadFile ends, so after a failure too the row count is shown and the grid is
    // visible again. For example, a grid with only a header shows 0 and leaves the menu button as
    // it was.
    const auto showAgain = qScopeGuard([this] {
        const int rows = grid()->dataRowCount();
        m_ui->LabelRowCount->setText(QString::number(rows));
        if (rows >= 1)
            m_ui->bGestioneGrid->setEnabled(true); // loading never disables it
        m_ui->Grid->show();
    });
    const ImportFileKind kind = importFileKind(path);
    if (kind == ImportFileKind::None) {
        // Nothing of it is loaded, and nothing of the file before may stay to be imported.
        showGrid(std::make_shared<const GridTable>(grid()->columnCount(), 1));
        throw FileError(unsupportedFileMessage(path));
    }
    try {
        showGrid(std::make_shared<const GridTable>(readShowingProgress(path, kind)));
    } catch (...) {
        // When the read throws, the model still holds the previous table, so the failed-read grid
        // is derived from it before the error goes on.
        showGrid(std::make_shared<const GridTable>(gridAfterFailedRead(*grid(), kind)));
        throw;
    }
}

// A large workbook takes seconds: it is read on a worker thread while the window repaints
// and the progress bar runs, with the tab's commands off.
GridTable ImportTab::readShowingProgress(const QString& path, ImportFileKind kind) {
    m_ui->bSelezionaFile->setEnabled(false);
    // A range of 0 to 0 makes the bar a busy indicator, since the length of the read is not known.
    m_ui->ProgressImportazione->setRange(0, 0);
    m_ui->ProgressImportazione->show();
    const auto restore = qScopeGuard([this] {
        m_ui->ProgressImportazione->hide();
        m_ui->bSelezionaFile->setEnabled(true);
    });
    GridTable table;
    // The lambda writes into the local table by reference, so the work must be done before the
    // table is returned.
    runInBackground([&] { table = readImportFile(path, kind); });
    return table;
}

void ImportTab::showGrid(std::shared_ptr<const GridTable> table) {
    m_model->setTable(std::move(table));
    m_ui->Grid->scrollToTop();
}

void ImportTab::GridMouseUp(int column) {
    // With fewer than two data rows a sort changes nothing.
    if (grid()->dataRowCount() < 2)
        return;
    WaitCursor wait;
    // The shown table is shared and const, and the comparison panel reaches it through grid(), so
    // the sort works on a copy that then replaces it.
    auto sorted = std::make_shared<GridTable>(*grid());
    sorted->sortDataRows(column);
    showGrid(std::move(sorted));
}

void ImportTab::Tab8Show() {
    m_ui->MemoAggiorna->clear();
}

void ImportTab::reset() {
    // Goes back to the starting grid of GridTable(), dropping any loaded rows.
    showGrid(std::make_shared<const GridTable>());
    m_ui->MemoAggiorna->clear();
    // The menu stays off until a later load gives at least one data row.
    m_ui->bGestioneGrid->setEnabled(false);
    m_ui->LabelCurRow->setText(QStringLiteral("0"));
    m_ui->LabelRowCount->setText(QStringLiteral("0"));
    m_ui->LabelMemoCount->setText(QStringLiteral("..."));
}

// ---------------------------------------------------------------- management menu

void ImportTab::bGestioneGridImportazione() {
    // Fewer than three grid rows means fewer than two data rows.
    if (grid()->rowCount() < 3) {
        m_context.prompter.error(
            kCheckCaption, QStringLiteral("Seleziona il file XLS o CSV da cui importare i dati."));
        return;
    }
    const std::optional<QString> choice = m_context.prompter.chooseFromMenu(
        m_ui->bGestioneGrid, {kImportItem, kUpdateItem}, kMenuPointSize);
    if (choice)
        OnClickGestioneGridImportazioneHandler(*choice == kImportItem ? 0 : 1);
}

void ImportTab::OnClickGestioneGridImportazioneHandler(int tag) {
    // The check is repeated so that this handler keeps its own precondition whatever calls it. A
    // tag other than 0 or 1 does nothing.
    if (grid()->rowCount() < 3) {
        m_context.prompter.error(kCheckCaption,
                                 QStringLiteral("Apri il file XLS o CSV da cui importare i dati."));
        return;
    }
    if (tag == 0)
        ImportaDaDbNazionale();
    else if (tag == 1)
        AggiornaDaDbNazionale();
}

// ---------------------------------------------------------------- national file

bool ImportTab::confirm(const QString& text, const QString& summary, const QStringList& problems) {
    QString question = text + u'\n' + summary;
    if (!problems.isEmpty()) {
        // Listed before the question, and kept there when the answer is No.
        m_ui->MemoAggiorna->setPlainText(problems.join(u'\n'));
        m_ui->PanelAggiornamento->setTitle(QStringLiteral("Righe da correggere"));
        question += QStringLiteral("\nLe righe saltate e i valori non riconosciuti sono "
                                   "elencati nel riquadro accanto alla tabella.");
    }
    // The problems stay listed whichever answer is given.
    return m_context.prompter.question(kConfirmCaption, question);
}

void ImportTab::startList(const QString& title) {
    m_ui->MemoAggiorna->clear();
    m_ui->PanelAggiornamento->setTitle(title);
    // From here m_written counts the lines reported as written; LabelMemoCount shows it at the
    // end.
    m_written = 0;
}

void ImportTab::appendToList(const QStringList& lines) {
    if (!lines.isEmpty())
        m_ui->MemoAggiorna->appendPlainText(lines.join(u'\n'));
}

std::function<void(int)> ImportTab::progressShower() {
    // done counts the calls to this returned function, from 0 for each run, and drives the bar.
    // current is the row the run reports; it is kept in m_current so runLong can show it after a
    // stop or a failure.
    return [this, done = 0](int current) mutable {
        ++done;
        m_current = current;
        m_pump->step([&] {
            m_ui->LabelCurRow->setText(QString::number(current));
            m_ui->ProgressImportazione->setValue(done);
        });
    };
}

void ImportTab::follow(NationalRun& run) {
    // Written lines are counted and listed, while lines left out are only listed, so m_written
    // counts only written lines.
    run.onWritten = [this](const QStringList& lines) {
        m_written += int(lines.size());
        appendToList(lines);
    };
    run.onLeftOut = [this](const QStringList& lines) { appendToList(lines); };
    // The run polls this flag, which bInterrompiClick sets.
    run.stopRequested = [this] { return m_stopRequested; };
}

void ImportTab::bInterrompiClick() {
    m_stopRequested = true;
    m_ui->bInterrompi->setEnabled(false); // heard: the run ends after the row being written
}

template <typename Work, typename Closing>
NationalRunResult ImportTab::runLong(int steps, Work&& work, Closing&& closing) {
    m_ui->bSelezionaFile->setEnabled(false);
    m_ui->bGestioneGrid->setEnabled(false);
    // The range is at least 1, because a range of 0 to 0 would turn the bar into a busy indicator
    // when the plan has no steps.
    m_ui->ProgressImportazione->setRange(0, std::max(steps, 1));
    m_ui->ProgressImportazione->setValue(0);
    m_ui->ProgressImportazione->show();
    // The flag and row are cleared before each run, so a stop from the previous run cannot end
    // this one.
    m_stopRequested = false;
    m_current = 0;
    m_ui->bInterrompi->setEnabled(true);
    m_ui->bInterrompi->show();
    m_pump->letThrough(m_ui->bInterrompi);
    // This runs on every exit, a failure included, putting the commands back and hiding the stop
    // button and the bar.
    const auto restore = qScopeGuard([this] {
        m_pump->letThrough(nullptr);
        m_ui->bInterrompi->hide();
        m_ui->ProgressImportazione->hide();
        m_ui->bSelezionaFile->setEnabled(true);
        m_ui->bGestioneGrid->setEnabled(true);
    });
    const auto showCurrent = [this] { m_ui->LabelCurRow->setText(QString::number(m_current)); };
    m_pump->flush();
    NationalRunResult result;
    try {
        result = work();
    } catch (...) {
        showCurrent();
        Guard::run(closing); // the closing steps run after a failure too
        throw;
    }
    // After a stop the row reached is shown, and a line notes that only the members listed above
    // were written.
    if (result.stopped) {
        showCurrent();
        appendToList({QStringLiteral("Procedura interrotta dall'operatore: sono stati scritti "
                                     "soltanto gli iscritti elencati sopra.")});
    }
    // The closing steps run after the stop note, so the problem lines come after it in the list.
    closing();
    return result;
}

void ImportTab::ImportaDaDbNazionale() {
    DataModule& dm = m_context.dm;
    dm.ISC.checkBrowseMode(); // what the card holds is stored before the register is read
    // The importer reads the grid that the model shares; its plan is shown for confirmation before
    // anything is written.
    NationalImport importer(dm.Conn, grid());
    const NationalImportPlan plan = importer.plan();
    const QStringList problems = plan.problemLines();
    // Answering No writes nothing; any problem lines stay in the list.
    if (!confirm(QStringLiteral("Procedere con l'importazione dei nuovi iscritti?\n\nN.B. I dati "
                                "degli iscritti già inseriti NON saranno MODIFICATI."),
                 plan.summary(), problems))
        return;
    startList(QStringLiteral("Iscritti inseriti"));
    m_ui->LabelRowCount->setText(QString::number(grid()->dataRowCount()));
    dm.openBase(dm.ISC);
    importer.onRow = progressShower();
    follow(importer);
    // The bar runs over the plan's new rows.
    const NationalRunResult result = runLong(
        int(plan.newRows.size()), [&] { return importer.run(plan); },
        [&] {
            // The problem lines are appended after the inserted members, and the count label shows
            // how many lines were written.
            appendToList(problems);
            m_ui->LabelMemoCount->setText(QString::number(m_written));
            dm.openBase(dm.ISC);
            if (m_context.ContaIscritti)
                m_context.ContaIscritti();
            dm.ISC.first();
        });
    // After a full run the label shows the last data row number; after a stop it keeps the row
    // reached.
    if (!result.stopped)
        m_ui->LabelCurRow->setText(QString::number(grid()->dataRowCount()));
}

void ImportTab::AggiornaDaDbNazionale() {
    DataModule& dm = m_context.dm;
    dm.ISC.checkBrowseMode();
    // The update is given the members as the list holds them now, with its filter and order.
    NationalUpdate update(dm.Conn, grid(), shownMembers(dm.ISC));
    const NationalUpdatePlan plan = update.plan();
    const QStringList problems = plan.problemLines();
    if (!confirm(QStringLiteral("Procedere con l'aggiornamento dati degli iscritti già "
                                "registrati?\n\nN.B. Saranno aggiornati quei dati, che possono "
                                "cambiare nel tempo, degli iscritti con lo stesso CF."),
                 plan.summary(), problems))
        return;
    startList(QStringLiteral("Iscritti aggiornati"));
    update.onMember = progressShower();
    follow(update);
    const NationalRunResult result = runLong(
        int(plan.matches.size()), [&] { return update.run(plan); },
        [&] {
            appendToList(problems);
            m_ui->LabelMemoCount->setText(QString::number(m_written));
            dm.ISC.refresh(); // shows what was written, keeping the list's filter and order
            dm.ISC.first();
        });
    if (!result.stopped)
        m_ui->LabelCurRow->setText(QString::number(dm.ISC.recordCount()));
}
