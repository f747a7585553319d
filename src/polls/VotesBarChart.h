#pragma once

#include <QChartView>
#include <QString>
#include <vector>

// The bar chart of a poll's votes: one bar per answer in the order of its number, labelled
// with the answer's text, as high as its votes, each in a colour of its own; flat, without
// title and without labels on the value axis; the legend lists every answer with its votes.
class VotesBarChart : public QChartView {
    Q_OBJECT
public:
    struct Answer {
        int number = 0; // NUM
        QString text;   // RIS
        qint64 votes = 0;
    };

    explicit VotesBarChart(QWidget* parent = nullptr);

    // Draws the answers; a poll without answers leaves the chart as it was.
    void showAnswers(std::vector<Answer> answers);

    // The answers drawn last, in bar order.
    const std::vector<Answer>& shownAnswers() const { return m_shown; }

private:
    std::vector<Answer> m_shown;
};
