#pragma once

#include "RenderedReport.h"

#include <QFont>
#include <QHash>
#include <functional>

class QPageLayout;
class QPagedPaintDevice;
class QPainter;

// Draws rendered pages with QPainter: the screen preview, the printer and PDF.
class PagePainter {
public:
    // pixelsPerMm: device units per millimetre; the page's top-left is the painter's origin.
    PagePainter(const RenderedReport& report, QPainter& painter, double pixelsPerMm);

    // highlight: a primitive of the page drawn marked (a found text); -1 for none.
    void paint(int page, int highlight = -1);

private:
    void paintText(const Primitive& item, const QRectF& box);
    void paintFrame(const ReportObject& object, const QRectF& box);
    void paintImage(const Primitive& item, const QRectF& box);
    // An object's font scaled to the device, with its line spacing there.
    struct DeviceFont {
        QFont font;
        double leading;
    };
    const DeviceFont& fontOf(const ReportObject& object);
    QRectF toDevice(const QRectF& mm) const;

    const RenderedReport& m_report;
    QPainter& m_painter;
    double m_scale;
    QHash<const ReportObject*, DeviceFont> m_fonts;
};

// Prints pages first..last (from 0) on a printer or a PDF writer, one device page each;
// progress is told of every page. Throws FileError when the device cannot be painted on.
void paintPages(const RenderedReport& report, QPagedPaintDevice& device, int first, int last,
                const std::function<void(int done, int total)>& progress = {});

// The report's paper, orientation and no margins (the pages hold their own margins).
QPageLayout pageLayoutOf(const ReportPage& page);
