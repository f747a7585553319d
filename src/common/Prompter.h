#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The only way the program shows a message box or a file, folder or input dialog.
// Production shows Qt dialogs (QtPrompter); tests install a fake that records every call
// and answers from a script. This header has no widget dependency, so the data layer can
// ask its questions through it.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void warning(const QString& caption, const QString& text) = 0;
    virtual void information(const QString& caption, const QString& text) = 0;
    virtual void error(const QString& caption, const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // Yes/No/Cancel question ("Annulla": the operator goes back to what he was doing); true
    // for Yes, false for No, nullopt for Cancel.
    virtual std::optional<bool> questionOrCancel(const QString& caption, const QString& text) = 0;
    // A plain notice without caption.
    virtual void message(const QString& text) = 0;
    // A question answered by one of the given choices, one button each; the index of the
    // chosen one, nullopt when the box is closed without a choice.
    virtual std::optional<int> choose(const QString& caption, const QString& text,
                                      const QStringList& choices) = 0;

    // File dialogs; filter uses Qt's syntax ("Testo (*.txt);;Tutti i files (*.*)").
    // nullopt when the operator cancels.
    virtual std::optional<QString> openFile(const QString& caption, const QString& folder,
                                            const QString& filter) = 0;
    virtual std::optional<QString> saveFile(const QString& caption, const QString& proposedPath,
                                            const QString& filter) = 0;
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& folder) = 0;
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& proposed) = 0;
    // A pop-up menu of entries under anchor (a button), in a font of the given size; the
    // chosen entry, or nullopt when the menu is closed without a choice.
    virtual std::optional<QString> chooseFromMenu(QWidget* anchor, const QStringList& entries,
                                                  int pointSize) = 0;

    // The window that dialogs belong to; null: the program's main window. A window that
    // stays on top of the others must own the dialogs it raises, or they can open underneath
    // it and wait there unseen. Set it with DialogOwner.
    QWidget* owner() const { return m_owner; }

private:
    friend class DialogOwner;
    QWidget* m_owner = nullptr;
};

// Makes a window the owner of every dialog raised while the object lives.
class DialogOwner {
public:
    DialogOwner(Prompter& prompter, QWidget* window)
        : m_prompter(prompter), m_previous(prompter.m_owner) {
        prompter.m_owner = window;
    }
    ~DialogOwner() { m_prompter.m_owner = m_previous; }
    DialogOwner(const DialogOwner&) = delete;
    DialogOwner& operator=(const DialogOwner&) = delete;

private:
    Prompter& m_prompter;
    QWidget* m_previous;
};
