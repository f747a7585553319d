#pragma once

#include <QChartView>
#include <QString>
#include <vector>

// The bar chart of a poll's votes: one bar per answer, under the answer's label (its number),
// as high as its votes, each in a colour of its own; flat, without title and without labels
// on the value axis. The legend beside the bars gives each label with the answer's text and
// votes; pointing at a bar or a legend entry shows the whole text in a tooltip.
class VotesBarChart : public QChartView {
    Q_OBJECT
public:
    struct Answer {
        QString label; // the answer's number, unique within the poll (answerLabels)
        QString text;  // RIS
        qint64 votes = 0;
    };

    explicit VotesBarChart(QWidget* parent = nullptr);

    // Draws the answers in the order given; none leaves the chart empty.
    void showAnswers(std::vector<Answer> answers);

    // The answers drawn last, in bar order.
    const std::vector<Answer>& shownAnswers() const { return m_shown; }
    // "<label>. <text>: <votes>", the tooltip of an answer's bar and legend entry.
    static QString describe(const Answer& answer);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void clear();
    // The mouse entered (shown) or left the bar or legend entry of an answer.
    void pointAt(bool shown, const QString& description);

    std::vector<Answer> m_shown;
    QString m_pointed; // the description of the answer under the mouse
};
