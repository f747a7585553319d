#pragma once

#include "RenderedReport.h"
#include "ReportTexts.h"

#include <QFont>
#include <QFontMetricsF>
#include <optional>
#include <utility>
#include <vector>

// A band's objects with their texts prepared once for the whole run.
struct PreparedObject {
    const ReportObject* object = nullptr;
    PreparedText text;
    QFont font;
    std::optional<QFontMetricsF> metrics; // texts
    int image = -1;                       // index into the report's images
};

struct PreparedBand {
    const ReportBand* band = nullptr;
    std::vector<PreparedObject> objects;
    bool resizes = false; // some object may grow or shrink
};

// A text that waits for the page count or the page's rows: its primitive and its pieces.
struct WaitingText {
    int item;
    std::vector<TextPiece> pieces;
    const ValueFormat* format;
};

// One printing of a band: its height and its primitives, relative to its top-left corner.
struct BandInstance {
    double height = 0;
    std::vector<Primitive> items;
    std::vector<WaitingText> waiting;
};

// Evaluates a band's texts for the rows being printed and places its objects: texts that
// may grow or shrink take the height they need, and the objects under them move with them.
BandInstance layOutBand(const PreparedBand& band, const ReportTexts& texts,
                        const TextContext& context);
