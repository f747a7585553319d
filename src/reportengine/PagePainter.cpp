#include "PagePainter.h"

#include "ReportFonts.h"
#include "common/AppError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

PagePainter::PagePainter(const RenderedReport& report, QPainter& painter, double pixelsPerMm)
    : m_report(report), m_painter(painter), m_scale(pixelsPerMm) {}

QRectF PagePainter::toDevice(const QRectF& mm) const {
    return QRectF(mm.x() * m_scale, mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
}

const QFont& PagePainter::fontOf(const ReportObject& object) {
    auto found = m_fonts.find(&object);
    if (found == m_fonts.end()) {
        QFont font = ReportFonts::font(object);
        // Point sizes count on the device's resolution: scale them to the page's millimetres.
        font.setPointSizeF(object.fontSize * m_scale * 25.4 / m_painter.device()->logicalDpiY());
        found = m_fonts.insert(&object, font);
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
        m_painter.save();
        m_painter.setClipRect(box, Qt::IntersectClip);
        m_painter.setFont(fontOf(o));
        m_painter.setPen(o.color);
        m_painter.drawText(box, ReportFonts::textFlags(o), item.text);
        m_painter.restore();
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
