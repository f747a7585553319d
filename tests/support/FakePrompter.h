#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// Records every dialog the code under test asks for and answers from a script.
// A question or dialog without a queued answer fails the test (queue answerNo() or
// answerCancel() where that is the answer meant), and so do answers that no dialog used:
// checked when the prompter is first used in another test function or data row, when its
// calls are cleared, and when it ends.
class FakePrompter : public Prompter {
public:
    enum class Kind { Warning, Information, Error, Question, Message, Choice, OpenFile,
                      SaveFile, ChooseFolder, InputText, Menu };
    struct Call {
        Kind kind;
        QString caption;
        QString text;
        QWidget* owner = nullptr; // the window that owned the dialog (Prompter::owner)
    };

    FakePrompter() = default;
    ~FakePrompter() override;
    FakePrompter(const FakePrompter&) = delete;
    FakePrompter& operator=(const FakePrompter&) = delete;

    // Queue answers, consumed in order by questions (bool) and dialogs (QString); a choice
    // is answered with the text of one of its buttons.
    void answerYes() { queue(QVariant(true)); }
    void answerNo() { queue(QVariant(false)); }
    void answerText(const QString& text) { queue(QVariant(text)); }
    void answerCancel() { queue(QVariant()); }

    const QList<Call>& calls() const { return m_calls; }
    // Forgets the calls; answers still queued fail the test (they were never asked for).
    void clear();
    bool hasPendingAnswers() const { return !m_answers.isEmpty(); }
    // The last call; an empty message when nothing was asked.
    Call last() const { return m_calls.isEmpty() ? Call{Kind::Message, {}, {}} : m_calls.last(); }
    int count(Kind kind) const;
    // True when some call of the given kind has exactly this text.
    bool asked(Kind kind, const QString& text) const;

    void warning(const QString& caption, const QString& text) override;
    void information(const QString& caption, const QString& text) override;
    void error(const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    // Answered by answerYes(), answerNo() or answerCancel().
    std::optional<bool> questionOrCancel(const QString& caption, const QString& text) override;
    void message(const QString& text) override;
    // Records the choices offered (lastChoices) and answers with the queued button text.
    std::optional<int> choose(const QString& caption, const QString& text,
                              const QStringList& choices) override;
    std::optional<QString> openFile(const QString& caption, const QString& folder,
                                    const QString& filter) override;
    std::optional<QString> saveFile(const QString& caption, const QString& proposedPath,
                                    const QString& filter) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& folder) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& proposed) override;
    // Records the entries offered (lastMenuEntries) and answers with the queued text.
    std::optional<QString> chooseFromMenu(QWidget* anchor, const QStringList& entries,
                                          int pointSize) override;

    // Called as each question or choice is asked, before it is answered (to look at the
    // screen then).
    std::function<void()> onQuestion;

    // What the last file or input dialog proposed (folder, proposed path, filter...).
    QString lastProposal;
    QString lastFilter;
    QStringList lastMenuEntries;
    QStringList lastChoices;
    int lastMenuPointSize = 0;

private:
    void queue(const QVariant& answer);
    // The next queued answer; fails the test when there is none.
    QVariant takeAnswer(const QString& dialog);
    std::optional<QString> nextText(const QString& dialog);
    // Fails when answers queued in an earlier test function are still waiting.
    void checkLeftovers();
    void failOnLeftovers();
    void fail(const QString& message) const;
    QList<Call> m_calls;
    QList<QVariant> m_answers;
    QByteArray m_answersQueuedIn; // the test function and data row that queued m_answers
};
