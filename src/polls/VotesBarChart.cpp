#include "VotesBarChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

namespace {

// One colour per possible answer (a poll has at most twelve).
const QColor kBarColors[] = {{65, 105, 225}, {220, 20, 60},  {46, 139, 87},  {255, 165, 0},
                             {138, 43, 226}, {0, 206, 209},  {205, 133, 63}, {255, 105, 180},
                             {128, 128, 0},  {70, 130, 180}, {178, 34, 34},  {112, 128, 144}};

// Longer texts are cut in the legend, which would otherwise squeeze the bars; the tooltip
// keeps them whole.
constexpr int kLegendTextLength = 40;

QString legendText(const VotesBarChart::Answer& answer) {
    QString text = answer.text;
    if (text.size() > kLegendTextLength)
        text = text.left(kLegendTextLength - 1).trimmed() + QChar(0x2026);
    return QStringLiteral("%1. %2: %3").arg(answer.label, text, QString::number(answer.votes));
}

} // namespace

VotesBarChart::VotesBarChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->setAnimationOptions(QChart::NoAnimation);
}

QString VotesBarChart::describe(const Answer& answer) {
    return QStringLiteral("%1. %2: %3")
        .arg(answer.label, answer.text, QString::number(answer.votes));
}

void VotesBarChart::pointAt(bool shown, const QString& description) {
    if (shown) {
        m_pointed = description;
    } else if (m_pointed == description) {
        m_pointed.clear();
        QToolTip::hideText();
    }
}

// The scene answers a tooltip request with the tooltip of the item under the mouse, and
// hides any other: bars and legend entries are no items of ours, so the view answers here.
bool VotesBarChart::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !m_pointed.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_pointed, this);
        return true;
    }
    return QChartView::viewportEvent(event);
}

void VotesBarChart::clear() {
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis); // hands the axis back to us
        delete axis;
    }
    m_shown.clear();
    m_pointed.clear();
}

void VotesBarChart::showAnswers(std::vector<Answer> answers) {
    clear();
    show();
    if (answers.empty())
        return;
    QChart* chart = this->chart();

    // A stacked series whose i-th set holds only the i-th answer: one bar per category, each
    // with its own colour and its own legend entry. The categories are the labels, which are
    // unique: the axis would merge equal ones.
    auto* series = new QStackedBarSeries;
    QStringList categories;
    qint64 highest = 0;
    const int count = int(answers.size());
    for (int i = 0; i < count; ++i) {
        const Answer& answer = answers[size_t(i)];
        auto* set = new QBarSet(legendText(answer));
        for (int c = 0; c < count; ++c)
            *set << (c == i ? double(answer.votes) : 0.0);
        set->setColor(kBarColors[i % std::size(kBarColors)]);
        set->setBorderColor(set->color());
        const QString whole = describe(answer);
        connect(set, &QBarSet::hovered, this,
                [this, whole](bool shown, int) { pointAt(shown, whole); });
        series->append(set);
        categories << answer.label;
        highest = std::max(highest, answer.votes);
    }
    series->setBarWidth(0.7);
    chart->addSeries(series);
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < count; ++i) {
        const QString whole = describe(answers[size_t(i)]);
        connect(markers[i], &QLegendMarker::hovered, this,
                [this, whole](bool shown) { pointAt(shown, whole); });
    }

    auto* names = new QBarCategoryAxis;
    names->append(categories);
    chart->addAxis(names, Qt::AlignBottom);
    series->attachAxis(names);
    auto* values = new QValueAxis;
    values->setRange(0, double(std::max<qint64>(highest, 1)) * 1.05);
    values->setLabelsVisible(false);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);

    m_shown = std::move(answers);
}
