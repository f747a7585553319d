/*
 * Maps the grade chooser's indices to POLLRIS counter columns and turns answers into captioned bar
 * lengths and colours. bars reads one counter per answer, multiplies it by the zoom and clamps the
 * product into the int range. colorOf cycles six colours by bar index and gives empty bars the
 * window colour.
 */
#include "GradeBars.h"

#include <algorithm>
#include <limits>

namespace GradeBars {

namespace {

// The light blue of the active caption's gradient in the classic desktop theme.
const QColor kCaptionGradient(185, 209, 234);

// Indexed with bar % 6, so bar 6 (the seventh) is yellow again.
const QColor kColors[] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(0, 128, 0),
                          QColor(255, 0, 0),   QColor(0, 255, 0),   kCaptionGradient};

} // namespace

const std::vector<Grade>& grades() {
    static const std::vector<Grade> list = {{"Tutti", "VOTI"},
                                            {"Infanzia + Elementare", "VOTI12"},
                                            {"Infanzia", "VOTI1"},
                                            {"Elementare", "VOTI2"},
                                            {"Media", "VOTI3"},
                                            {"Superiore", "VOTI4"},
                                            {"Senza grado scolastico", "VOTI0"}};
    return list;
}

QString counterOf(int gradeIndex) {
    const auto& list = grades();
    // An index out of range falls back to index 0, which is VOTI.
    if (gradeIndex < 0 || gradeIndex >= int(list.size()))
        gradeIndex = 0;
    return QString::fromLatin1(list[size_t(gradeIndex)].counter);
}

std::vector<Bar> bars(const std::vector<Answer>& answers, int zoom) {
    std::vector<Bar> result;
    for (size_t i = 0; i < answers.size() && i < size_t(kBars); ++i) {
        const Answer& answer = answers[i];
        Bar bar;
        QString votes = QStringLiteral("0");
        if (!answer.counts.isNull()) {
            const qint64 counts = answer.counts.toLongLong();
            // The product is taken in qint64 before the clamp: 12 votes at zoom 10 give 120, a
            // negative count gives 0, and a product beyond int gives INT_MAX.
            bar.length = int(std::clamp<qint64>(counts * zoom, 0, std::numeric_limits<int>::max()));
            votes = QString::number(counts);
        }
        bar.caption = QStringLiteral(" ") + answer.label + QStringLiteral(". ") + answer.text +
                      QStringLiteral(": voti ") + votes;
        result.push_back(bar);
    }
    return result;
}

QColor colorOf(int bar, int length, const QColor& window) {
    // A zero length takes the window colour, so the empty bar does not show.
    if (length <= 0)
        return window;
    return kColors[bar % 6];
}

} // namespace GradeBars
