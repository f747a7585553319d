/*
 * Implements a scripted Prompter for tests: each dialog method records a Call and, where a reply
 * is needed, takes the next queued answer in order. Answers are QVariants: an invalid one means
 * cancel, a bool answers questions, and a string answers file, folder, input, menu and choice
 * dialogs. Queued answers are tagged with the test function and data row that queued them, and
 * leftovers are reported when a later run touches the prompter, on clear() and in the destructor.
 * Failures go through QtTest while a test function runs and abort the process otherwise.
 */
#include "FakePrompter.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// "function(data row)": answers belong to one run of one test function.
QByteArray currentTestRun() {
    // No current function gives an empty tag; "login" with row "admin" gives "login(admin)",
    // without a row "login()".
    const char* name = QTest::currentTestFunction();
    if (!name)
        return {};
    const char* row = QTest::currentDataTag();
    return row ? QByteArray(name) + '(' + row + ')' : QByteArray(name) + "()";
}

} // namespace

FakePrompter::~FakePrompter() {
    if (!m_answers.isEmpty())
        fail(QStringLiteral("%1 queued answer(s) were never used").arg(m_answers.size()));
}

void FakePrompter::fail(const QString& message) const {
    const QByteArray text = ("FakePrompter: " + message).toUtf8();
    if (QTest::currentTestFunction()) {
        // qFail only records the failure, so the caller keeps running and must return a fallback
        // value.
        QTest::qFail(text.constData(), __FILE__, __LINE__);
        return;
    }
    // Outside a test function QtTest cannot record a failure: end the run.
    std::fprintf(stderr, "%s\n", text.constData());
    std::abort();
}

void FakePrompter::checkLeftovers() {
    // Answers queued in this same run may wait; only answers tagged with another function or data
    // row count as leftovers.
    if (m_answers.isEmpty() || m_answersQueuedIn == currentTestRun())
        return;
    failOnLeftovers();
}

void FakePrompter::failOnLeftovers() {
    const int left = m_answers.size();
    // Emptying the queue before failing reports the same leftovers once and lets the next run
    // start with no answers.
    m_answers.clear();
    fail(QStringLiteral("%1 answer(s) queued in %2 were never used")
             .arg(left)
             .arg(QString::fromLatin1(m_answersQueuedIn)));
}

void FakePrompter::clear() {
    if (!m_answers.isEmpty())
        failOnLeftovers();
    m_calls.clear();
}

void FakePrompter::queue(const QVariant& answer) {
    // Checking before the tag is replaced makes leftovers from an earlier run fail instead of
    // being adopted by this run.
    checkLeftovers();
    m_answersQueuedIn = currentTestRun();
    m_answers << answer;
}

QVariant FakePrompter::takeAnswer(const QString& dialog) {
    // Stale answers from an earlier run fail here rather than answering a dialog of this run.
    checkLeftovers();
    if (m_answers.isEmpty()) {
        fail(QStringLiteral("no answer queued for: %1").arg(dialog));
        // After the failure the caller gets an invalid QVariant, which question turns into false
        // and the other methods into cancel.
        return {};
    }
    return m_answers.takeFirst();
}

int FakePrompter::count(Kind kind) const {
    int n = 0;
    for (const Call& c : m_calls)
        n += c.kind == kind;
    return n;
}

bool FakePrompter::asked(Kind kind, const QString& text) const {
    for (const Call& c : m_calls) {
        if (c.kind == kind && c.text == text)
            return true;
    }
    return false;
}

void FakePrompter::warning(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Warning, caption, text, owner()};
}

void FakePrompter::information(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Information, caption, text, owner()};
}

void FakePrompter::error(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Error, caption, text, owner()};
}

bool FakePrompter::question(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Question, caption, text, owner()};
    // onQuestion runs after the call is recorded but before an answer is taken; an answerCancel()
    // reaches toBool as false.
    if (onQuestion)
        onQuestion();
    return takeAnswer(QStringLiteral("question \"%1\"").arg(text)).toBool();
}

std::optional<bool> FakePrompter::questionOrCancel(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Question, caption, text};
    if (onQuestion)
        onQuestion();
    const QVariant answer = takeAnswer(QStringLiteral("question \"%1\"").arg(text));
    // Only an invalid answer gives nullopt; any other goes through QVariant::toBool.
    return answer.isValid() ? std::optional<bool>(answer.toBool()) : std::nullopt;
}

void FakePrompter::message(const QString& text) {
    m_calls << Call{Kind::Message, {}, text, owner()};
}

std::optional<int> FakePrompter::choose(const QString& caption, const QString& text,
                                        const QStringList& choices) {
    m_calls << Call{Kind::Choice, caption, text};
    lastChoices = choices;
    if (onQuestion)
        onQuestion();
    const std::optional<QString> answer = nextText(QStringLiteral("choice \"%1\"").arg(text));
    if (!answer)
        return std::nullopt;
    // The queued text must equal a button text exactly; with choices {"Save", "Discard"} the
    // answer "Discard" returns 1.
    const qsizetype chosen = choices.indexOf(*answer);
    if (chosen < 0)
        fail(QStringLiteral("\"%1\" is not one of the choices: %2")
                 .arg(*answer, choices.join(QStringLiteral(" | "))));
    // A text that matches no button both fails the test and returns nullopt, so the code under
    // test sees a cancel.
    return chosen >= 0 ? std::optional<int>(int(chosen)) : std::nullopt;
}

std::optional<QString> FakePrompter::nextText(const QString& dialog) {
    const QVariant answer = takeAnswer(dialog);
    return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
}

std::optional<QString> FakePrompter::openFile(const QString& caption, const QString& folder,
                                              const QString& filter) {
    // The folder is stored as the call's text, so asked(Kind::OpenFile, folder) checks the folder
    // proposed.
    m_calls << Call{Kind::OpenFile, caption, folder, owner()};
    lastProposal = folder;
    lastFilter = filter;
    return nextText(QStringLiteral("open-file dialog \"%1\"").arg(caption));
}

std::optional<QString> FakePrompter::saveFile(const QString& caption, const QString& proposedPath,
                                              const QString& filter) {
    m_calls << Call{Kind::SaveFile, caption, proposedPath, owner()};
    lastProposal = proposedPath;
    lastFilter = filter;
    return nextText(QStringLiteral("save-file dialog \"%1\"").arg(caption));
}

std::optional<QString> FakePrompter::chooseFolder(const QString& caption, const QString& folder) {
    m_calls << Call{Kind::ChooseFolder, caption, folder, owner()};
    lastProposal = folder;
    return nextText(QStringLiteral("folder dialog \"%1\"").arg(caption));
}

std::optional<QString> FakePrompter::inputText(const QString& caption, const QString& prompt,
                                               const QString& proposed) {
    m_calls << Call{Kind::InputText, caption, prompt, owner()};
    lastProposal = proposed;
    // The failure message names the dialog by its prompt, not its caption.
    return nextText(QStringLiteral("input dialog \"%1\"").arg(prompt));
}

std::optional<QString> FakePrompter::chooseFromMenu(QWidget*, const QStringList& entries,
                                                    int pointSize) {
    // The entries are joined with newlines into one text, so asked(Kind::Menu, ...) must match the
    // whole list; the anchor widget is not used.
    m_calls << Call{Kind::Menu, {}, entries.join(u'\n'), owner()};
    lastMenuEntries = entries;
    lastMenuPointSize = pointSize;
    return nextText(QStringLiteral("menu of %1 entries").arg(entries.size()));
}
