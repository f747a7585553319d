#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct AppContext;
class Dataset;
class QLineEdit;
class QWidget;

// The current poll that the sub-tabs of "6. Sondaggi" share: the current row of POLL, with
// its answers in POLLRIS. Chooses it by title or by ID, moves it one poll back or on, opens
// its answers and keeps the vote total from which the answers' share P is computed.
class CurrentPoll : public QObject {
    Q_OBJECT
public:
    // The title menu's entry for all polls (votes and logs).
    static inline const QString kAllPolls = QStringLiteral("TUTTI");

    explicit CurrentPoll(AppContext& context, QObject* parent = nullptr);

    Dataset& polls() const;
    Dataset& answers() const;

    // False, after the warning "Non ci sono sondaggi registrati", when there are no polls.
    bool requirePolls();

    // The distinct titles of the polls, without surrounding blanks and empty ones, in the
    // locale's order.
    QStringList titles() const;
    // The title menu under button ("TUTTI" first when withAll); nullopt when there are no
    // polls (after the warning) or the menu closes without a choice.
    std::optional<QString> chooseTitle(QWidget* button, bool withAll);

    // The first poll, in the current order, whose title is title once surrounding blanks are
    // removed from both; false (nothing moves) when there is none.
    bool selectByTitle(const QString& title);
    bool selectById(const QVariant& id);
    // One poll back (direction < 0) or on, in the current order; false, after the warning,
    // when there are no polls.
    bool step(int direction);
    bool atFirst() const;
    bool atLast() const;

    // POLLRIS on the current poll's answers in NUM order.
    void openAnswers();
    // Shows the current poll's title and question in the two edits, each when not null.
    void showTitleAndQuestion(QLineEdit* title, QLineEdit* question) const;

    // The edits of the answers sub-tab that show the current poll and its vote total.
    void setAnswersPageEdits(QLineEdit* title, QLineEdit* question, QLineEdit* total);
    // Title and question of the current poll on the answers sub-tab (each when not null).
    void showOnAnswersPage() const;

    // The vote total: the sum of VOTI over the answers (null counts 0), written in decimal
    // into the total edit, also when the walk fails; then voteTotalShown. The answers' share
    // P reads it.
    void SommaVoti();
    QString totalText() const;

    // Said by any sub-tab after it changed the current poll, also after a failure: the
    // answers grid refreshes and fits itself, the charts let the operator choose a grade.
    void finishPollChange() { emit pollChangeFinished(); }

signals:
    void pollChangeFinished();
    void voteTotalShown();

private:
    AppContext& m_context;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_question = nullptr;
    QLineEdit* m_total = nullptr;
};
