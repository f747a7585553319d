#pragma once

#include "ReportTemplate.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

// What the engine makes of a template and the data: pages of drawing primitives in
// millimetres, from which every back-end (screen, printer, PDF, XLSX, DOCX, CSV) works.
struct Primitive {
    enum class Kind { Text, Line, Rectangle, Image };

    Kind kind = Kind::Text;
    QRectF rect; // on the page; a line runs from topLeft to bottomRight
    QString text;
    const ReportObject* source = nullptr; // font, colours, frame, alignment
    int band = 0;                         // the band instance (one CSV line each)
    int image = -1;                       // index into RenderedReport::images
    // A text that is one value: the value and the mask it prints with (typed spreadsheet
    // cells); a null value for other texts.
    QVariant value;
    QString mask;
};

struct RenderedPage {
    QSizeF size;
    std::vector<Primitive> items;
};

struct RenderedReport {
    // Keeps the objects the primitives point to.
    std::shared_ptr<const ReportTemplate> report;
    std::vector<RenderedPage> pages;
    std::vector<QImage> images;

    int pageCount() const { return int(pages.size()); }
    // One line per primitive ("text 10,20 50x5 \"ROSSI\""), pages introduced by "page N":
    // what the tests compare.
    QString dump() const;
    // The index of the first page from `from` on whose texts contain text (without regard to
    // case), and the primitive; -1 when none does.
    std::pair<int, int> find(const QString& text, int fromPage, int fromItem) const;
};
