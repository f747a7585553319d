#include "QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

namespace {

std::optional<QString> chosen(const QString& path) {
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

void QtPrompter::warning(const QString& caption, const QString& text) {
    QMessageBox::warning(m_parent, caption, text);
}

void QtPrompter::information(const QString& caption, const QString& text) {
    QMessageBox::information(m_parent, caption, text);
}

void QtPrompter::error(const QString& caption, const QString& text) {
    QMessageBox::critical(m_parent, caption, text);
}

bool QtPrompter::question(const QString& caption, const QString& text) {
    return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<bool> QtPrompter::questionOrCancel(const QString& caption, const QString& text) {
    switch (QMessageBox::question(m_parent, caption, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        return false;
    default:
        return std::nullopt;
    }
}

void QtPrompter::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}

std::optional<QString> QtPrompter::openFile(const QString& caption, const QString& folder,
                                            const QString& filter) {
    return chosen(QFileDialog::getOpenFileName(m_parent, caption, folder, filter));
}

std::optional<QString> QtPrompter::saveFile(const QString& caption, const QString& proposedPath,
                                            const QString& filter) {
    return chosen(QFileDialog::getSaveFileName(m_parent, caption, proposedPath, filter, nullptr,
                                               QFileDialog::DontConfirmOverwrite));
}

std::optional<QString> QtPrompter::chooseFolder(const QString& caption, const QString& folder) {
    return chosen(QFileDialog::getExistingDirectory(m_parent, caption, folder));
}

std::optional<QString> QtPrompter::inputText(const QString& caption, const QString& prompt,
                                             const QString& proposed) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, proposed, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> QtPrompter::chooseFromMenu(QWidget* anchor, const QStringList& entries,
                                                  int pointSize) {
    QMenu menu(anchor ? anchor : m_parent);
    QFont font = menu.font();
    font.setPointSize(pointSize);
    menu.setFont(font);
    for (const QString& entry : entries) {
        QString caption = entry;
        caption.replace(u'&', QLatin1String("&&")); // shown as written, no accelerator
        menu.addAction(caption)->setData(entry);
    }
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    const QAction* chosen = menu.exec(at);
    return chosen ? std::optional<QString>(chosen->data().toString()) : std::nullopt;
}
