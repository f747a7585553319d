/*
 * Wraps a window-modal progress dialog and gives long work a step callback that updates it, lets
 * pending events run and throws OperationAborted once Annulla has been pressed.
 */
#include "ReportProgress.h"

#include "common/AppError.h"

#include <QCoreApplication>
#include <QProgressDialog>

ReportProgress::ReportProgress(QWidget* parent, const QString& label)
    : m_dialog(std::make_unique<QProgressDialog>(label, QStringLiteral("Annulla"), 0, 0, parent)) {
    m_dialog->setWindowTitle(QStringLiteral("Zelva: report"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

ReportProgress::~ReportProgress() = default;

std::function<void(int, int)> ReportProgress::callback() {
    // The dialog pointer is captured raw, so the callback may only be called while this object
    // lives.
    return [dialog = m_dialog.get()](int done, int total) {
        dialog->setMaximum(total);
        dialog->setValue(done);
        QCoreApplication::processEvents();
        if (dialog->wasCanceled())
            throw OperationAborted();
    };
}
