#pragma once

#include "reportengine/RenderedReport.h"
#include "reportengine/ReportExport.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class PageCanvas;
class PageThumbnails;
class Prompter;
class QPageLayout;
class QPrinter;

namespace Ui {
class ReportPreview;
}

// The report preview: the pages at a chosen zoom with their thumbnails, page navigation,
// find, print with the printer dialog, page setup (which lays the report out again),
// export to PDF, XLSX, DOCX and CSV, and the way to the designer.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Lays the template out again (after a page setup).
    using Runner = std::function<RenderedReport(std::shared_ptr<const ReportTemplate>)>;

    ReportPreview(RenderedReport report, Runner rerun, Prompter& prompter,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    // When the report can be edited: opens the designer and returns the report to show
    // afterwards (nullopt: nothing to show again).
    void setEditor(std::function<std::optional<RenderedReport>()> edit);
    // The printer and page dialogs, and how a drawn job reaches a printer; tests replace them.
    std::function<bool(QPrinter&)> choosePrinter;
    std::function<bool(QPageLayout&)> choosePageLayout;
    std::function<void(const QPrinter&, const QString& pdf)> spool;

    const RenderedReport& report() const { return m_report; }
    void setReport(RenderedReport report);
    // Lines shown in the status bar (the template's warnings).
    void setNotice(const QString& text);
    QString notice() const;

    int currentPage() const { return m_page; }
    void showPage(int page);
    // 1.0 is 100 %.
    void setZoom(double factor);
    double zoom() const { return m_zoom; }
    // The next text containing text after the one found last; false when there is none.
    bool findNext(const QString& text);
    // The primitive found last on the page shown, or -1.
    int highlighted() const;

    void print();
    // The pages the printer's range names; nothing reaches the printer when the operator
    // cancels while they are drawn (OperationAborted).
    void printOn(QPrinter& printer);
    void pageSetup();
    void applyPageLayout(const QPageLayout& layout);
    // Asks where, writes the file with a progress bar; false when cancelled.
    bool exportAs(ReportExport::Format format);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectControls();
    void fillZoomChoices();
    void zoomChosen(int index);
    void updateNavigation();
    void editClicked();

    std::unique_ptr<Ui::ReportPreview> m_ui;
    RenderedReport m_report;
    Runner m_rerun;
    Prompter& m_prompter;
    PageCanvas* m_canvas;
    PageThumbnails* m_thumbnails;
    int m_page = 0;
    double m_zoom = 1.0;
    std::pair<int, int> m_found{-1, -1};
    QString m_lastExportFolder;
    std::function<std::optional<RenderedReport>()> m_edit;
};
