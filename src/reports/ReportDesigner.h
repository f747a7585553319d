#pragma once

#include "DesignerScene.h"
#include "reportengine/RenderedReport.h"
#include "reportengine/ReportTemplate.h"

#include <QDialog>
#include <QUndoStack>
#include <functional>
#include <memory>

class PropertyPanel;
class Prompter;
class QAction;
class QComboBox;
class ReportDatasets;

namespace Ui {
class ReportDesigner;
}

// The report designer: the bands stacked with their heights and objects on a millimetre
// grid, the datasets and their fields to drag onto the bands, the property panel, bands and
// objects added and removed, every change undoable, save and save as, preview. Opened on a
// template file, or on a new report (A4 portrait, margins 10 mm, Arial 10 pt).
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // path: the template to edit; empty for a new report. Throws ReportError for a template
    // that cannot be read.
    ReportDesigner(const QString& path, const ReportDatasets& datasets, Prompter& prompter,
                   QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // How the preview lays the template out; without it there is no preview.
    void setRunner(std::function<RenderedReport(std::shared_ptr<const ReportTemplate>)> run);
    // Shows the preview; tests replace it.
    std::function<void(QDialog&)> runModal;

    const ReportTemplate& report() const { return m_report; }
    const QString& path() const { return m_path; }
    const DesignerSelection& selection() const { return m_selection; }
    bool isModified() const { return !m_undo.isClean(); }
    QUndoStack& undoStack() { return m_undo; }
    DesignerScene& scene() { return *m_scene; }

    // Every edit of the template goes through here, as one undoable step.
    void change(const QString& what, std::function<void(ReportTemplate&)> apply,
                bool refreshPanel = true);
    void select(const DesignerSelection& selection);

    void newReport();
    bool save();
    bool saveAs();
    void preview();
    void addBand(BandKind kind);
    void removeSelected();
    void addObject(ReportObject::Kind kind);
    void dropField(int band, const QPointF& at, const QString& dataset, const QString& field);
    void setGrid(double mm);
    // 1.0: the page at its real size.
    void setZoom(double factor);

    // Called by the undo commands.
    void setModel(const ReportTemplate& report, const DesignerSelection& selection,
                  bool refreshPanel);
    // Closing: changes are saved or discarded as the operator answers.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void fillFieldTree();
    void connectScene();
    void updateTitle();
    void moveSelection(double dx, double dy);
    bool writeTo(const QString& path);
    // Unsaved changes saved or discarded as the operator answers; false when a save was
    // wanted and did not happen.
    bool settleChanges();

    std::unique_ptr<Ui::ReportDesigner> m_ui;
    const ReportDatasets& m_datasets;
    Prompter& m_prompter;
    QString m_path;
    ReportTemplate m_report;
    DesignerSelection m_selection;
    QUndoStack m_undo;
    DesignerScene* m_scene;
    PropertyPanel* m_panel;
    QComboBox* m_gridChoice = nullptr;
    std::function<RenderedReport(std::shared_ptr<const ReportTemplate>)> m_run;
};
