/*
 * Implements the prompter on Qt's standard dialogs: each method opens one modal dialog or menu and
 * maps the answer to a bool, index or string, with nullopt for a cancelled or dismissed dialog.
 * Most methods parent their dialog through dialogParent; questionOrCancel and choose use m_parent
 * directly.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

std::optional<QString> chosen(const QString& path) {
    // File and folder dialogs return an empty path on cancel, which becomes nullopt.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

QWidget* QtPrompter::dialogParent() const {
    // owner() comes from Prompter; while it is set it takes precedence over the parent given at
    // construction.
    return owner() ? owner() : m_parent;
}

void QtPrompter::warning(const QString& caption, const QString& text) {
    QMessageBox::warning(dialogParent(), caption, text);
}

void QtPrompter::information(const QString& caption, const QString& text) {
    QMessageBox::information(dialogParent(), caption, text);
}

void QtPrompter::error(const QString& caption, const QString& text) {
    QMessageBox::critical(dialogParent(), caption, text);
}

bool QtPrompter::question(const QString& caption, const QString& text) {
    // No is the default button, so pressing Enter answers false.
    return QMessageBox::question(dialogParent(), caption, text, QMessageBox::Yes | QMessageBox::No,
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
                    dialogParent());
    box.exec();
}

std::optional<int> QtPrompter::choose(const QString& caption, const QString& text,
                                      const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_parent);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    // No escape button: the box closes only through a choice.
    box.exec();
    // clickedButton is null when the box closes without a choice, giving index -1 and nullopt.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen >= 0 ? std::optional<int>(int(chosen)) : std::nullopt;
}

std::optional<QString> QtPrompter::openFile(const QString& caption, const QString& folder,
                                            const QString& filter) {
    return chosen(QFileDialog::getOpenFileName(dialogParent(), caption, folder, filter));
}

std::optional<QString> QtPrompter::saveFile(const QString& caption, const QString& proposedPath,
                                            const QString& filter) {
    // The dialog asks no overwrite question, so an existing file is returned like any other path.
    return chosen(QFileDialog::getSaveFileName(dialogParent(), caption, proposedPath, filter,
                                               nullptr, QFileDialog::DontConfirmOverwrite));
}

std::optional<QString> QtPrompter::chooseFolder(const QString& caption, const QString& folder) {
    return chosen(QFileDialog::getExistingDirectory(dialogParent(), caption, folder));
}

std::optional<QString> QtPrompter::inputText(const QString& caption, const QString& prompt,
                                             const QString& proposed) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(dialogParent(), caption, prompt, QLineEdit::Normal, proposed, &ok);
    // A confirmed empty text comes back as an empty string, distinct from a cancel.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> QtPrompter::chooseFromMenu(QWidget* anchor, const QStringList& entries,
                                                  int pointSize) {
    QMenu menu(anchor ? anchor : dialogParent());
    QFont font = menu.font();
    font.setPointSize(pointSize);
    menu.setFont(font);
    for (const QString& entry : entries) {
        QString caption = entry;
        // For example "B&B" becomes the caption "B&&B", shown as B&B, while the action's data
        // keeps "B&B" and that is what is returned.
        caption.replace(u'&', QLatin1String("&&")); // shown as written, no accelerator
        menu.addAction(caption)->setData(entry);
    }
    // Just below the anchor's bottom-left corner, or at the mouse pointer when there is no anchor.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    const QAction* chosen = menu.exec(at);
    return chosen ? std::optional<QString>(chosen->data().toString()) : std::nullopt;
}
