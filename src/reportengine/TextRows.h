#pragma once

#include "RenderedReport.h"

#include <cmath>
#include <vector>

// The texts of a page in reading order: rows of texts whose tops lie within half a
// millimetre, top to bottom, each row left to right. The spreadsheet and word-processor
// exports place texts by these rows.
struct TextRow {
    double top = 0;
    std::vector<const Primitive*> texts;
};

std::vector<TextRow> textRows(const RenderedPage& page);

// The left edges of texts in tenths of a millimetre, as column keys.
inline int columnKey(const Primitive& text) {
    return int(std::lround(text.rect.left() * 10));
}
