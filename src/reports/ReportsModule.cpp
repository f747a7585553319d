/*
 * Wires the report commands of the main window. Two split tool buttons list the templates of the
 * current report folder. A chosen template is loaded, laid out under a progress bar and shown in a
 * modal preview. The designer can be opened from the list or from the preview, and the file it
 * ends on is then previewed or laid out again. Every layout goes through run, which opens the
 * datasets the template needs first. A field-link click writes a field reference into status panel
 * 2, and three buttons choose, save and reset the shared folder path.
 */
#include "ReportsModule.h"

#include "ReportDesigner.h"
#include "ReportFolder.h"
#include "ReportPreview.h"
#include "ReportProgress.h"
#include "appbase/AppContext.h"
#include "appbase/Settings.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "datawidgets/FieldLink.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportExpression.h"
#include "reportengine/TemplateReader.h"
#include "widgets/FolderBrowser.h"
#include "widgets/Guard.h"
#include "widgets/SplitButton.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const char* const kFolderCaption = "Zelva: verifica cartella dei report";

// Keeps the members' current row across a report: the bound controls are frozen while it
// runs and ISC is back on its row however the report ends.
class MemberRowKept {
public:
    // The row number is read before the controls are disabled, and the destructor re-enables them
    // before moving back.
    explicit MemberRowKept(Dataset& members) : m_members(members), m_recNo(members.recNo()) {
        m_members.disableControls();
    }
    ~MemberRowKept() {
        m_members.enableControls();
        // The dataset moves back only to a row that still exists. If the dataset is inactive, the
        // kept number is 0 or less, or it is beyond the current record count, the dataset stays
        // where the report left it.
        if (m_members.isActive() && m_recNo > 0 && m_members.recNo() != m_recNo &&
            m_recNo <= m_members.recordCount())
            Guard::run([this] { m_members.setRecNo(m_recNo); });
    }
    MemberRowKept(const MemberRowKept&) = delete;
    MemberRowKept& operator=(const MemberRowKept&) = delete;

private:
    Dataset& m_members;
    int m_recNo;
};

} // namespace

ReportsModule::ReportsModule(AppContext& context) : m_context(context), m_datasets(context.dm) {
    // exec blocks until the dialog closes, so preview and design return only after the operator is
    // done with them.
    runModal = [](QDialog& dialog) { dialog.exec(); };
    buildButtons();
    buildFolderSection();
    // The handler is set through a static call, so the destructor clears it; another module
    // setting its own would replace this one.
    FieldLink::setClickHandler([this](const QString& dataset, const QString& field) {
        eFastReportRifMouseDown(dataset, field);
    });
}

ReportsModule::~ReportsModule() {
    FieldLink::setClickHandler({});
}

void ReportsModule::buildButtons() {
    QWidget* panel = m_context.frameWidget(QStringLiteral("PanelConnReport"));
    // Each button becomes a split button and is appended to the panel's layout, so the panel must
    // have a layout.
    const auto button = [panel](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        makeSplitButton(b);
        panel->layout()->addWidget(b);
        return b;
    };
    m_print = button("bStampa", QStringLiteral("Stampa"),
                     QStringLiteral("Anteprima e stampa di un report della cartella dei report"));
    m_edit = button("bEditReport", QStringLiteral("Modifica report"),
                    QStringLiteral("Modifica un report della cartella dei report"));
    connect(m_print, &QToolButton::clicked, this, Guard::slot([this] { bStampaClick(); }));
    connect(m_edit, &QToolButton::clicked, this, Guard::slot([this] { bEditReportClick(); }));
}

void ReportsModule::buildFolderSection() {
    QWidget* group = m_context.frameWidget(QStringLiteral("GroupReportPath"));
    // The group must hold a QLineEdit named eReportPath, because the path handlers use m_pathEdit
    // without checking it.
    m_pathEdit = group->findChild<QLineEdit*>(QStringLiteral("eReportPath"));
    const auto button = [group](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, group);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        group->layout()->addWidget(b);
        return b;
    };
    QPushButton* select = button("bSelReportPath", QStringLiteral("..."),
                                 QStringLiteral("Seleziona percorso della cartella condivisa"));
    QPushButton* save = button("bSaveReportPath", QStringLiteral("Salva nuovo percorso"),
                               QStringLiteral("Salva il percorso della cartella condivisa"));
    QPushButton* reset = button("bResetReportPath", QStringLiteral("Ripristina default"),
                                QStringLiteral("Ripristina il percorso di default"));
    connect(select, &QPushButton::clicked, this, Guard::slot([this] { bSelReportPathClick(); }));
    connect(save, &QPushButton::clicked, this, Guard::slot([this] { bSaveReportPathClick(); }));
    connect(reset, &QPushButton::clicked, this, Guard::slot([this] { bResetReportPathClick(); }));
}

// ---------------------------------------------------------------- template lists

void ReportsModule::bStampaClick() {
    // The folder is listed on every click, so the menu shows the files present now. Nothing
    // happens when the menu closes without a choice.
    const QStringList files = ReportFolder::templates(ReportFolder::current(m_context.settings));
    if (const auto chosen = m_context.prompter.chooseFromMenu(m_print, files, 12))
        OnClickStampaHandler(*chosen);
}

void ReportsModule::bEditReportClick() {
    const QStringList files = ReportFolder::templates(ReportFolder::current(m_context.settings));
    if (const auto chosen = m_context.prompter.chooseFromMenu(m_edit, files, 12))
        OnClickEditReportHandler(*chosen);
}

QString ReportsModule::templatePath(const QString& caption) const {
    // The menu shows captions as written, so the caption is the file name itself.
    const QString path = QDir(ReportFolder::current(m_context.settings)).filePath(caption);
    // A file removed after the menu was built gives an empty path, and both handlers then do
    // nothing.
    return QFileInfo(path).isFile() ? path : QString();
}

void ReportsModule::OnClickStampaHandler(const QString& caption) {
    // Lives for the whole handler, so every layout, the designer and the preview run with the
    // member controls frozen. The row is restored whether the handler returns or throws.
    const MemberRowKept kept(m_context.dm.ISC);
    const QString path = templatePath(caption);
    if (!path.isEmpty())
        preview(path);
}

void ReportsModule::OnClickEditReportHandler(const QString& caption) {
    const MemberRowKept kept(m_context.dm.ISC);
    const QString path = templatePath(caption);
    if (path.isEmpty())
        return;
    // The file the designer ends on: another one after "Salva con nome" or "Nuovo".
    const QString designed = design(path);
    // Empty when the designer closed on a new report that was never saved; nothing is previewed
    // then.
    if (!designed.isEmpty())
        preview(designed);
}

// ---------------------------------------------------------------- running

QWidget* ReportsModule::dialogParent() const {
    // Over the designer or the preview when the report is laid out again from there.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_print->window();
}

std::shared_ptr<const ReportTemplate> ReportsModule::load(const QString& path,
                                                          QStringList& warnings) {
    return std::make_shared<const ReportTemplate>(TemplateReader::load(path, &warnings));
}

RenderedReport ReportsModule::run(std::shared_ptr<const ReportTemplate> report) {
    // The datasets must be opened for this template before the engine takes m_datasets.data(). The
    // progress dialog is parented at call time.
    m_datasets.openFor(*report);
    ReportEngine engine(std::move(report), m_datasets.data());
    ReportProgress progress(dialogParent(), QStringLiteral("Preparazione del report..."));
    engine.onProgress = progress.callback();
    // Pressing Annulla surfaces as OperationAborted from engine.run and leaves this method, so in
    // preview no dialog is built.
    return engine.run();
}

void ReportsModule::preview(const QString& path) {
    QStringList warnings;
    const auto report = load(path, warnings);
    // The first layout runs before the dialog exists. The rerun lambda lets page setup lay the
    // changed template out again with the same datasets.
    ReportPreview dialog(
        run(report), [this](auto changed) { return run(changed); }, m_context.prompter,
        dialogParent());
    if (!warnings.isEmpty())
        dialog.setNotice(QStringLiteral("Il modello contiene parti sconosciute, ignorate: ") +
                         warnings.join(QStringLiteral("; ")));
    // The designer opens on path, the file this preview started from. Warnings of the reloaded
    // file are discarded, so the notice still shows those of the first load.
    dialog.setEditor([this, path]() -> std::optional<RenderedReport> {
        const QString designed = design(path);
        if (designed.isEmpty())
            return std::nullopt;
        QStringList ignored;
        return run(load(designed, ignored));
    });
    runModal(dialog);
}

QString ReportsModule::design(const QString& path) {
    ReportDesigner designer(path, ReportFolder::current(m_context.settings), m_datasets,
                            m_context.prompter, dialogParent());
    // The designer lays its template out through the same run, and the path it ends on is read
    // only after its modal loop has returned.
    designer.setRunner([this](auto report) { return run(report); });
    runModal(designer);
    return designer.path();
}

// ---------------------------------------------------------------- field reference

void ReportsModule::eFastReportRifMouseDown(const QString& dataset, const QString& field) {
    // Example: an editor with no dataset shows DataSet=NULL in panel 2. Otherwise fieldReference
    // builds the text from the two names.
    m_context.setStatusText(2, dataset.isEmpty() ? QStringLiteral("DataSet=NULL")
                                                 : fieldReference(dataset, field));
}

// ---------------------------------------------------------------- section 7.3

void ReportsModule::bSelReportPathClick() {
    QString folder = m_pathEdit->text();
    // BrowseForFolder starts from the edit's text and writes the choice into folder. The edit
    // changes only when it returns true, and nothing is stored until the save button is pressed.
    if (BrowseForFolder(folder, QStringLiteral("Seleziona la cartella Zelvano_Report"),
                        m_context.prompter))
        m_pathEdit->setText(folder);
}

void ReportsModule::bSaveReportPathClick() {
    const QString folder = m_pathEdit->text();
    // Only an existing folder is stored. An empty edit or a missing folder shows the error and
    // leaves the settings unchanged.
    if (!folder.isEmpty() && QDir(folder).exists()) {
        m_context.settings.SaveReportPath(folder);
        m_context.prompter.information(QLatin1String(kFolderCaption),
                                       QStringLiteral("Il percorso della cartella è stato salvato "
                                                      "con successo."));
        return;
    }
    m_context.prompter.error(
        QLatin1String(kFolderCaption),
        QStringLiteral("Impossibile salvare: il percorso non risulta valido.\n\r"
                       "Controlla che la cartella non sia stata spostata o "
                       "rinominata."));
}

void ReportsModule::bResetReportPathClick() {
    // The local default folder is written to both the edit and the settings only if it exists.
    // Otherwise the error quotes its path between asterisks.
    const QString folder = ReportFolder::localFolder(m_context.settings);
    if (QDir(folder).exists()) {
        m_pathEdit->setText(folder);
        m_context.settings.SaveReportPath(folder);
        m_context.prompter.information(QLatin1String(kFolderCaption),
                                       QStringLiteral("Il percorso della cartella di default è "
                                                      "stato ripristinato con successo."));
        return;
    }
    m_context.prompter.error(QLatin1String(kFolderCaption),
                             QStringLiteral("Impossibile ripristinare.\n\rIl percorso *%1* non "
                                            "risulta valido.\n\rControlla che la cartella non sia "
                                            "stata spostata o rinominata.")
                                 .arg(folder));
}
