#pragma once

#include "GradeBars.h"

#include <QWidget>
#include <array>

class QFrame;
class QLabel;

// Twelve pairs of a caption line (Lab1...Lab12) and a coloured bar 18 pixels high (G1...G12)
// drawn from the left edge of its row; a bar never grows beyond the width of its row.
class GradeBarsPanel : public QWidget {
    Q_OBJECT
public:
    explicit GradeBarsPanel(QWidget* parent = nullptr);

    // Shows the first bars.size() pairs (at most twelve) and hides the others.
    void showBars(const std::vector<GradeBars::Bar>& bars);

    // The length bar i (from 0) asks for, before the cut at the row's width.
    int requestedLength(int bar) const { return m_lengths[size_t(bar)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLengths();

    std::array<QLabel*, GradeBars::kBars> m_captions{};
    std::array<QWidget*, GradeBars::kBars> m_rows{};
    std::array<QFrame*, GradeBars::kBars> m_bars{};
    std::array<int, GradeBars::kBars> m_lengths{};
};
