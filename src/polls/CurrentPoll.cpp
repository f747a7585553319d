/*
 * Tracks the current poll as the cursor of POLL and loads its answers into POLLRIS through a
 * parameterised query. Choosing a poll by title, by ID or by a step moves that cursor. openAnswers
 * must follow for POLLRIS to match it, and SommaVoti then recomputes the total from the loaded
 * answers. The answers page registers its edits through setAnswersPageEdits, and the data module
 * reads the total edit's text back through the pollVotesTotalText callback set in the constructor.
 */
#include "CurrentPoll.h"

#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "widgets/LookupMenu.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace {

// ID is bound from the current poll; NUM fixes the order of the answers.
const char* const kAnswersOfPoll = "SELECT * FROM POLLRIS WHERE ID_POLL = :ID ORDER BY NUM";

} // namespace

CurrentPoll::CurrentPoll(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context) {
    // The data module reads the total through this object; until a total edit is registered, it
    // gets an empty string.
    m_context.dm.pollVotesTotalText = [this] { return totalText(); };
}

Dataset& CurrentPoll::polls() const {
    return m_context.dm.POLL;
}

Dataset& CurrentPoll::answers() const {
    return m_context.dm.POLLRIS;
}

bool CurrentPoll::requirePolls() {
    // A closed POLL and an empty one both count as having no polls.
    if (polls().isActive() && !polls().isEmpty())
        return true;
    m_context.prompter.warning(QStringLiteral("Zelva: controllo sondaggi"),
                               QStringLiteral("Non ci sono sondaggi registrati"));
    return false;
}

QStringList CurrentPoll::titles() const {
    const Dataset& ds = polls();
    const int column = ds.fieldIndex(QStringLiteral("TIT"));
    QStringList raw;
    // The read goes by position, so the cursor stays where it is.
    for (int p = 0; p < ds.recordCount(); ++p)
        raw << ds.valueAt(p, column).toString();
    return LookupMenu::cleanEntries(raw);
}

std::optional<QString> CurrentPoll::chooseTitle(QWidget* button, bool withAll) {
    if (!requirePolls())
        return std::nullopt;
    QStringList entries = titles();
    // kAllPolls is prepended after the cleaning, so it stays first whatever the order of the
    // titles.
    if (withAll)
        entries.prepend(kAllPolls);
    return m_context.prompter.chooseFromMenu(button, entries, 12);
}

bool CurrentPoll::selectByTitle(const QString& title) {
    Dataset& ds = polls();
    const int column = ds.fieldIndex(QStringLiteral("TIT"));
    const QString wanted = title.trimmed();
    for (int p = 0; p < ds.recordCount(); ++p) {
        // Both sides are trimmed, so " Gita" matches "Gita"; when titles repeat, the first match
        // wins.
        if (ds.valueAt(p, column).toString().trimmed() == wanted) {
            ds.setCurrentPosition(p);
            return true;
        }
    }
    return false;
}

bool CurrentPoll::selectById(const QVariant& id) {
    return polls().locate({QStringLiteral("ID")}, {id});
}

bool CurrentPoll::step(int direction) {
    if (!requirePolls())
        return false;
    // At either end, prior and next are left to the dataset; atFirst and atLast let callers
    // disable the buttons.
    direction < 0 ? polls().prior() : polls().next();
    return true;
}

bool CurrentPoll::atFirst() const {
    // Position -1 (no row) counts as first; with no rows atLast holds too, since -1 >= -1.
    return polls().currentPosition() <= 0;
}

bool CurrentPoll::atLast() const {
    return polls().currentPosition() >= polls().recordCount() - 1;
}

void CurrentPoll::openAnswers() {
    answers().open(QString::fromLatin1(kAnswersOfPoll),
                   QVariantMap{{QStringLiteral("ID"), polls().value(QStringLiteral("ID"))}});
}

void CurrentPoll::showTitleAndQuestion(QLineEdit* title, QLineEdit* question) const {
    // With no current row, the edits keep their text.
    if (polls().currentPosition() < 0)
        return;
    const std::pair<QLineEdit*, const char*> shown[] = {{title, "TIT"}, {question, "QUE"}};
    for (const auto& [edit, column] : shown) {
        const QVariant value = polls().value(QString::fromLatin1(column));
        // A null field leaves the edit's previous text in place.
        if (!value.isNull()) {
            edit->setText(value.toString());
            // Cursor at 0 shows the start of long texts.
            edit->setCursorPosition(0);
        }
    }
}

void CurrentPoll::SommaVoti() {
    qint64 sum = 0;
    // The guard writes the sum and emits voteTotalShown on every exit: on the early return for
    // closed answers it writes 0, and when the walk throws it writes the partial sum.
    const auto writeSum = qScopeGuard([&] {
        if (m_total)
            m_total->setText(QString::number(sum));
        emit voteTotalShown();
    });
    const Dataset& ds = answers();
    if (!ds.isActive())
        return;
    const int votes = ds.fieldIndex(QStringLiteral("VOTI"));
    for (int p = 0; p < ds.recordCount(); ++p)
        sum += ds.valueAt(p, votes).toLongLong();
}

void CurrentPoll::setAnswersPageEdits(QLineEdit* title, QLineEdit* question, QLineEdit* total) {
    m_title = title;
    m_question = question;
    m_total = total;
}

void CurrentPoll::showOnAnswersPage() const {
    // Does nothing before setAnswersPageEdits.
    if (m_title && m_question)
        showTitleAndQuestion(m_title, m_question);
}

QString CurrentPoll::totalText() const {
    return m_total ? m_total->text() : QString();
}
