/*
 * Builds unhinted fonts from a report object's style and measures text heights in millimetres on a
 * fixed 1200 dpi offscreen image, so the results do not change with the screen. textFlags turns
 * the object's alignment values into Qt flags for drawing.
 */
#include "ReportFonts.h"

#include "ReportTemplate.h"

#include <QFontMetricsF>
#include <QImage>

namespace {

// A fine device, so that measures do not depend on the screen or on hinting.
constexpr double kMeasureDpi = 1200;

const QPaintDevice& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // There are 0.0254 metres in an inch, so 1200 dpi becomes about 47244 dots per metre.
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
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double textHeight(const QFont& font, const QString& text, double widthMm, bool wordWrap) {
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(font, &measureDevice());
    const double pixelsPerMm = kMeasureDpi / 25.4;
    // The 1e7-pixel height leaves the box practically unbounded downward, so only the width limits
    // wrapping; e.g. 100 mm is about 4724 device pixels wide.
    const QRectF box(0, 0, widthMm * pixelsPerMm, 1e7);
    const QRectF needed =
        metrics.boundingRect(box, wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine, text);
    return needed.height() / pixelsPerMm;
}

int textFlags(const ReportObject& object) {
    // Both tables are indexed by the enum's integer value, so align must be 0 to 3 and valign 0 to
    // 2, in this order.
    static const int across[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    static const int down[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return across[int(object.align)] | down[int(object.valign)] |
           (object.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

} // namespace ReportFonts
