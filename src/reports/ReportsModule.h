#pragma once

#include "appbase/ShellModule.h"
#include "reportengine/RenderedReport.h"
#include "reportengine/ReportDatasets.h"

#include <QObject>
#include <functional>
#include <memory>

struct AppContext;
class QDialog;
class QLineEdit;
class QToolButton;

// The reports of the main window: "Stampa" and "Modifica report" on the connection bar with
// the templates of the report folder, the preview and the designer, the report field
// reference of every data-bound editor in status panel 2, and section 7.3 of tab 7 (the
// shared report folder).
class ReportsModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit ReportsModule(AppContext& context);
    ~ReportsModule() override;

    void bStampaClick();
    void OnClickStampaHandler(const QString& caption);
    void bEditReportClick();
    void OnClickEditReportHandler(const QString& caption);
    // dataset: the name of the editor's dataset, empty when it has none.
    void eFastReportRifMouseDown(const QString& dataset, const QString& field);
    void bSelReportPathClick();
    void bSaveReportPathClick();
    void bResetReportPathClick();

    // Shows the preview and the designer; tests replace it to look at them.
    std::function<void(QDialog&)> runModal;

private:
    void buildButtons();
    void buildFolderSection();
    // The template file a list entry names; empty when it is gone.
    QString templatePath(const QString& caption) const;
    std::shared_ptr<const ReportTemplate> load(const QString& path, QStringList& warnings);
    RenderedReport run(std::shared_ptr<const ReportTemplate> report);
    void preview(const QString& path);
    QWidget* dialogParent() const;
    // Opens the designer on the file and waits for it to close; the file it ends on (empty
    // for a new report never saved).
    QString design(const QString& path);

    AppContext& m_context;
    ReportDatasets m_datasets;
    QToolButton* m_print = nullptr;
    QToolButton* m_edit = nullptr;
    QLineEdit* m_pathEdit = nullptr;
};
