/*
 * Builds twelve triples of caption, row and bar once in a vertical layout, and afterwards only
 * updates them. showBars stores each requested length and sets the caption, the visibility and the
 * colour. applyLengths then sizes each bar to the smaller of its length and its row's width. The
 * panel filters its rows' resize events, so the cut follows each row as the layout resizes it.
 */
#include "GradeBarsPanel.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 18;

} // namespace

GradeBarsPanel::GradeBarsPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (int i = 0; i < GradeBars::kBars; ++i) {
        auto* caption = new QLabel(this);
        // The names Lab1..Lab12 and G1..G12 count from 1, while the arrays count from 0.
        caption->setObjectName(QStringLiteral("Lab%1").arg(i + 1));
        auto* row = new QWidget(this);
        row->setFixedHeight(kBarHeight);
        row->installEventFilter(this); // the bar follows the width of its row
        // The bar is a child of the row and not in the layout, so its size is set by hand from the
        // row's left edge.
        auto* bar = new QFrame(row);
        bar->setObjectName(QStringLiteral("G%1").arg(i + 1));
        bar->setFrameShape(QFrame::NoFrame);
        bar->setAutoFillBackground(true);
        bar->setGeometry(0, 0, 0, kBarHeight);
        layout->addWidget(caption);
        layout->addWidget(row);
        m_captions[size_t(i)] = caption;
        m_rows[size_t(i)] = row;
        m_bars[size_t(i)] = bar;
    }
    layout->addStretch(1);
    // Starts with every pair hidden.
    showBars({});
}

void GradeBarsPanel::showBars(const std::vector<GradeBars::Bar>& bars) {
    // Read once, as the colour that zero-length bars take.
    const QColor window = palette().color(QPalette::Window);
    for (int i = 0; i < GradeBars::kBars; ++i) {
        const bool shown = size_t(i) < bars.size();
        m_lengths[size_t(i)] = shown ? bars[size_t(i)].length : 0;
        m_captions[size_t(i)]->setText(shown ? bars[size_t(i)].caption : QString());
        m_captions[size_t(i)]->setVisible(shown);
        m_rows[size_t(i)]->setVisible(shown);
        QPalette colours = m_bars[size_t(i)]->palette();
        // Hidden pairs have length 0, so their bars take the window colour as well.
        colours.setColor(QPalette::Window, GradeBars::colorOf(i, m_lengths[size_t(i)], window));
        m_bars[size_t(i)]->setPalette(colours);
    }
    applyLengths();
}

bool GradeBarsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        applyLengths();
    // The resize is not consumed, so the row still receives it.
    return QWidget::eventFilter(watched, event);
}

void GradeBarsPanel::applyLengths() {
    for (int i = 0; i < GradeBars::kBars; ++i) {
        const int rowWidth = m_rows[size_t(i)]->width();
        // For example, a length of 500 on a 320-pixel row gives a bar 320 wide, while
        // requestedLength still returns 500.
        m_bars[size_t(i)]->setFixedSize(std::min(m_lengths[size_t(i)], rowWidth), kBarHeight);
    }
}
