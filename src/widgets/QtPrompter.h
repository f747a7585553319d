#pragma once

#include "common/Prompter.h"

class QWidget;

// Prompter on Qt's standard dialogs, owned by the given parent window (or, while one is set,
// by the prompter's owner).
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void warning(const QString& caption, const QString& text) override;
    void information(const QString& caption, const QString& text) override;
    void error(const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    std::optional<bool> questionOrCancel(const QString& caption, const QString& text) override;
    void message(const QString& text) override;
    std::optional<int> choose(const QString& caption, const QString& text,
                              const QStringList& choices) override;
    std::optional<QString> openFile(const QString& caption, const QString& folder,
                                    const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& proposedPath,
                                    const QString& filter) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& proposed) override;
    std::optional<QString> chooseFromMenu(QWidget* anchor, const QStringList& entries,
                                          int pointSize) override;

private:
    // The window that owns the dialogs now: the prompter's owner, else its parent.
    QWidget* dialogParent() const;
    QWidget* m_parent;
};
