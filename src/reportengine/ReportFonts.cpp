/*
 * Builds a report object's font, without hinting, and measures text on an in-memory one-pixel
 * image set to 1200 dpi. Millimetres are converted to that device's pixels and back, so
 * measurements do not depend on the screen. fittingLength lays the text out with QTextLayout to
 * find where each line ends, then searches for the longest run of whole lines whose measured
 * height fits.
 */
#include "ReportFonts.h"

#include "ReportTemplate.h"

#include <QImage>
#include <QTextLayout>

namespace {

// A fine device, so that measures do not depend on the screen or on hinting.
constexpr double kMeasureDpi = 1200;

// Built once, on first use. Only the image's resolution matters: about 47,244 dots per metre, that
// is 1200 dpi.
const QPaintDevice& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(int(kMeasureDpi / 0.0254));
        image.setDotsPerMeterY(int(kMeasureDpi / 0.0254));
        return image;
    }();
    return device;
}

} // namespace

namespace ReportFonts {

QFont font(const ReportObject& object) {
    QFont f(object.fontFamily);
    f.setPointSizeF(object.fontSize);
    f.setBold(object.bold);
    f.setItalic(object.italic);
    f.setUnderline(object.underline);
    // Without hinting, glyph sizes are not snapped to the device's pixels, so measurements and
    // drawing agree across devices.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFontMetricsF metrics(const QFont& font) {
    return QFontMetricsF(font, &measureDevice());
}

// The box is 1e7 pixels high, so only its width limits the text. For example, 50 mm is about 2,362
// pixels at 1200 dpi. The height found is converted back to millimetres.
double textHeight(const QFontMetricsF& metrics, const QString& text, double widthMm,
                  bool wordWrap) {
    if (text.isEmpty())
        return 0;
    const double pixelsPerMm = kMeasureDpi / 25.4;
    const QRectF box(0, 0, widthMm * pixelsPerMm, 1e7);
    const QRectF needed =
        metrics.boundingRect(box, wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine, text);
    return needed.height() / pixelsPerMm;
}

double textHeight(const QFont& font, const QString& text, double widthMm, bool wordWrap) {
    return textHeight(metrics(font), text, widthMm, wordWrap);
}

qsizetype fittingLength(const QFont& font, const QString& text, double widthMm, bool wordWrap,
                        double heightMm) {
    // Where the lines end, as the painter wraps them (a line break is a line separator there).
    QString wrapped = text;
    // The replacement swaps one character for one, so line ends found in wrapped are valid
    // positions in text as well.
    wrapped.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(wrapped, font, &measureDevice());
    const double pixelsPerMm = kMeasureDpi / 25.4;
    std::vector<qsizetype> lineEnds;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without wrapping, lines have no width limit and break only at the line separators.
        if (wordWrap)
            line.setLineWidth(widthMm * pixelsPerMm);
        lineEnds.push_back(line.textStart() + line.textLength());
    }
    layout.endLayout();
    // The most lines whose height, measured as the layout measures texts, fits.
    const QFontMetricsF measures = metrics(font);
    // The height of the first k lines grows with k, so a binary search finds the largest k that
    // fits. Example: prefix heights 4, 8, 12, 16 and 20 mm with heightMm 10 test middles 3, 1 and
    // 2, giving 2 lines. Empty text has no lines, so the result is 0.
    size_t fitting = 0;
    size_t low = 1;
    size_t high = lineEnds.size();
    while (low <= high) {
        const size_t middle = (low + high) / 2;
        if (textHeight(measures, text.left(lineEnds[middle - 1]), widthMm, wordWrap) <=
            heightMm + 1e-9) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return fitting == 0 ? 0 : lineEnds[fitting - 1];
}

// The arrays are indexed by the alignment enumerators, so the order of those enumerators must
// match these tables.
int textFlags(const ReportObject& object) {
    static const int across[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    static const int down[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return across[int(object.align)] | down[int(object.valign)] |
           (object.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

} // namespace ReportFonts
