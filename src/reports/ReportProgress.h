#pragma once

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress bar of long report work (laying out, printing, exporting): shown after
// half a second, it lets the window repaint between steps; Annulla stops the work by an
// OperationAborted from the next step.
class ReportProgress {
public:
    ReportProgress(QWidget* parent, const QString& label);
    ~ReportProgress();

    std::function<void(int done, int total)> callback();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};
