#include "PagePainter.h"

#include "ReportFonts.h"
#include "common/AppError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

constexpr double kOverflow = 0.01; // device units a text may pass its box by unclipped

// A text laid out in its box once, as QPainter::drawText(box, flags) lays it out: known to
// stay within the box or not before it is drawn, so that only a text that would reach out
// of its box needs a clip (a clip for every text doubled the time of a PDF) and the text
// is shaped once.
class TextBlock {
public:
    // font: resolved for the device already (QFont(font, device)).
    TextBlock(const QString& text, const QFont& font, double leading, const ReportObject& o,
              const QRectF& box)
        : m_layout(lines(text, o.wordWrap), font) {
        static const Qt::Alignment across[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
        QTextOption option(across[int(o.align)]);
        option.setWrapMode(o.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        m_layout.setTextOption(option);
        double height = -leading;
        double width = 0;
        bool cut = false;
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(box.width());
            // Lines start on whole pixels, and a line's height is not rounded, as drawText has
            // them: the lines fall where the layout measured them.
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
            // drawText stops at the box's bottom: a text aligned to the middle or the bottom
            // that does not fit shows its beginning.
            if (height >= box.height()) {
                cut = line.textStart() + line.textLength() < m_layout.text().size();
                break;
            }
        }
        m_layout.endLayout();
        m_overflows = cut || width > box.width() + kOverflow || height > box.height() + kOverflow;
        double down = 0;
        if (o.valign == VAlign::Center)
            down = (box.height() - height) / 2;
        else if (o.valign == VAlign::Bottom)
            down = box.height() - height;
        m_origin = box.topLeft() + QPointF(0, down);
    }

    bool overflows() const { return m_overflows; }
    void draw(QPainter& painter) const { m_layout.draw(&painter, m_origin); }

private:
    // A text that does not wrap is one line, its line breaks spaces (Qt::TextSingleLine).
    static QString lines(QString text, bool wordWrap) {
        text.replace(u'\n', wordWrap ? QChar(QChar::LineSeparator) : QChar(u' '));
        return text;
    }

    QTextLayout m_layout;
    QPointF m_origin;
    bool m_overflows = false;
};

} // namespace

PagePainter::PagePainter(const RenderedReport& report, QPainter& painter, double pixelsPerMm)
    : m_report(report), m_painter(painter), m_scale(pixelsPerMm) {}

QRectF PagePainter::toDevice(const QRectF& mm) const {
    return QRectF(mm.x() * m_scale, mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
}

const PagePainter::DeviceFont& PagePainter::fontOf(const ReportObject& object) {
    auto found = m_fonts.find(&object);
    if (found == m_fonts.end()) {
        QFont font = ReportFonts::font(object);
        // Point sizes count on the device's resolution: scale them to the page's millimetres.
        font.setPointSizeF(object.fontSize * m_scale * 25.4 / m_painter.device()->logicalDpiY());
        // Resolved for the device once: a layout given the device would resolve it per text.
        const QFont resolved(font, m_painter.device());
        found = m_fonts.insert(&object, {resolved, QFontMetricsF(resolved).leading()});
    }
    return *found;
}

void PagePainter::paint(int page, int highlight) {
    const RenderedPage& p = m_report.pages[size_t(page)];
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    for (size_t i = 0; i < p.items.size(); ++i) {
        const Primitive& item = p.items[i];
        const QRectF box = toDevice(item.rect);
        switch (item.kind) {
        case Primitive::Kind::Text:
            paintText(item, box);
            break;
        case Primitive::Kind::Line:
            m_painter.setPen(QPen(item.source->frameColor, item.source->frameWidth * m_scale));
            m_painter.drawLine(box.topLeft(), box.bottomRight());
            break;
        case Primitive::Kind::Rectangle:
            if (item.source->fill.isValid())
                m_painter.fillRect(box, item.source->fill);
            paintFrame(*item.source, box);
            break;
        case Primitive::Kind::Image:
            paintImage(item, box);
            break;
        }
        if (int(i) == highlight)
            m_painter.fillRect(box, QColor(255, 200, 0, 110));
    }
    m_painter.restore();
}

void PagePainter::paintText(const Primitive& item, const QRectF& box) {
    const ReportObject& o = *item.source;
    if (o.fill.isValid())
        m_painter.fillRect(box, o.fill);
    if (!item.text.isEmpty()) {
        const DeviceFont& font = fontOf(o);
        const TextBlock text(item.text, font.font, font.leading, o, box);
        m_painter.setPen(o.color);
        if (text.overflows()) {
            m_painter.save();
            m_painter.setClipRect(box, Qt::IntersectClip);
            text.draw(m_painter);
            m_painter.restore();
        } else {
            text.draw(m_painter);
        }
    }
    paintFrame(o, box);
}

void PagePainter::paintFrame(const ReportObject& o, const QRectF& box) {
    if (o.frame.isEmpty() || o.frameWidth <= 0)
        return;
    m_painter.setPen(QPen(o.frameColor, o.frameWidth * m_scale, Qt::SolidLine, Qt::SquareCap));
    if (o.frame.contains(u'l'))
        m_painter.drawLine(box.topLeft(), box.bottomLeft());
    if (o.frame.contains(u't'))
        m_painter.drawLine(box.topLeft(), box.topRight());
    if (o.frame.contains(u'r'))
        m_painter.drawLine(box.topRight(), box.bottomRight());
    if (o.frame.contains(u'b'))
        m_painter.drawLine(box.bottomLeft(), box.bottomRight());
}

void PagePainter::paintImage(const Primitive& item, const QRectF& box) {
    const QImage& image = m_report.images[size_t(item.image)];
    if (image.isNull())
        return;
    QRectF target = box;
    if (item.source->keepAspect) {
        const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), fitted);
        target.moveCenter(box.center());
    }
    m_painter.drawImage(target, image);
}

void paintPages(const RenderedReport& report, QPagedPaintDevice& device, int first, int last,
                const std::function<void(int, int)>& progress) {
    QPainter painter;
    if (!painter.begin(&device))
        throw FileError(
            QStringLiteral("Impossibile stampare il report: il dispositivo non è pronto."));
    PagePainter pages(report, painter, device.logicalDpiX() / 25.4);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        pages.paint(page);
        if (progress)
            progress(page - first + 1, last - first + 1);
    }
    painter.end();
}

QPageLayout pageLayoutOf(const ReportPage& page) {
    const bool landscape = page.orientation == ReportPage::Orientation::Landscape;
    const QSizeF portrait = landscape ? page.size().transposed() : page.size();
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}
