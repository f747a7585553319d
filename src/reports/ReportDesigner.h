#pragma once

#include "DesignerScene.h"
#include "TemplateFile.h"
#include "reportengine/RenderedReport.h"
#include "reportengine/ReportTemplate.h"

#include <QDialog>
#include <QUndoStack>
#include <functional>
#include <memory>

class PropertyPanel;
class Prompter;
class QComboBox;
class QListWidget;
class ReportDatasets;

namespace Ui {
class ReportDesigner;
}

// The report designer: the bands stacked with their heights and objects on a millimetre
// grid, the datasets and their fields to drag onto the bands, the property panel, bands and
// objects added, removed, copied, pasted and duplicated, objects moved together and into
// other bands, every change undoable, save and save as, preview. Opened on a template file
// (one with bad values too: they are listed for the operator to repair), or on a new report
// (A4 portrait, margins 10 mm, Arial 10 pt).
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // path: the template to edit; empty for a new report. folder: where a new report is
    // saved. Throws ReportError for a file that cannot be read at all.
    ReportDesigner(const QString& path, const QString& folder, const ReportDatasets& datasets,
                   Prompter& prompter, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // How the preview lays the template out; without it there is no preview.
    void setRunner(std::function<RenderedReport(std::shared_ptr<const ReportTemplate>)> run);
    // Shows the preview; tests replace it.
    std::function<void(QDialog&)> runModal;

    const ReportTemplate& report() const { return m_report; }
    const QString& path() const { return m_file.path(); }
    const DesignerSelection& selection() const { return m_selection; }
    // What is wrong with the template as it stands (shown under the drawing).
    const QStringList& problems() const { return m_problems; }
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
    void copySelected();
    void paste();
    void duplicateSelected();
    void moveObjects(const std::vector<ObjectMove>& moves);
    void setGrid(double mm);
    // 1.0: the page at its real size.
    void setZoom(double factor);

    // Called by the undo commands.
    void setModel(const ReportTemplate& report, const DesignerSelection& selection,
                  bool refreshPanel);
    // Closing (the button, Esc, the window's frame): changes are saved or discarded as the
    // operator answers, or the designer stays open.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildProblemList();
    void fillFieldTree();
    void connectScene();
    void updateTitle();
    void showProblems(const QStringList& problems);
    void push(const QString& what, ReportTemplate after, const DesignerSelection& selected);
    void moveSelection(double dx, double dy);
    bool writeTo(const QString& path);
    // Unsaved changes saved or discarded as the operator answers; false when he cancels or
    // a save he wanted did not happen.
    bool settleChanges();

    std::unique_ptr<Ui::ReportDesigner> m_ui;
    const ReportDatasets& m_datasets;
    Prompter& m_prompter;
    QString m_folder;
    TemplateFile m_file;
    ReportTemplate m_report;
    DesignerSelection m_selection;
    QStringList m_problems;
    QUndoStack m_undo;
    DesignerScene* m_scene;
    PropertyPanel* m_panel;
    QListWidget* m_problemList = nullptr;
    QComboBox* m_gridChoice = nullptr;
    std::function<RenderedReport(std::shared_ptr<const ReportTemplate>)> m_run;
};
