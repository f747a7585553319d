#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The grade bars of the charts tab: one horizontal bar per answer (at most twelve) whose
// length is one vote counter of the answer times the zoom, for all voters or for the voters
// of one school grade.
namespace GradeBars {

inline constexpr int kBars = 12;
inline constexpr int kDefaultZoom = 10;

struct Grade {
    const char* entry;   // the chooser's entry
    const char* counter; // the POLLRIS column it charts
};

// The chooser's entries by index: "Tutti" (VOTI), "Infanzia + Elementare" (VOTI12), ...
const std::vector<Grade>& grades();
// The counter column of a chooser index; VOTI for an index out of range.
QString counterOf(int gradeIndex);

struct Answer {
    QString label;   // the answer's number, as the bar chart shows it (answerLabels)
    QString text;    // RIS; empty when null
    QVariant counts; // the chosen counter; null when the portal left it empty
};

struct Bar {
    QString caption; // " <label>. <answer>: voti 12"
    int length = 0;  // pixels, before the cut at the width of the row
};

// The bars of the first kBars answers, in the order given.
std::vector<Bar> bars(const std::vector<Answer>& answers, int zoom);

// The colour of bar i (from 0): yellow, aqua, green, red, lime, then the active caption's
// gradient colour, and again from yellow for bars 7 to 12. A bar of length 0 takes window.
QColor colorOf(int bar, int length, const QColor& window);

} // namespace GradeBars
