/*
 * Lays band instances onto the pages of a RenderedReport. It keeps a vertical cursor, the bottom
 * of the usable area, and per-page accumulators for page aggregates. begin must come before any
 * placement and end after the last one; each page's start and finish hand control to m_frame for
 * its page header and footer. Texts showing page numbers, the page count or page totals are
 * recorded as they are placed, and end fills them in only once every page exists.
 */
#include "PageBuilder.h"

#include "BandSplit.h"
#include "ReportError.h"
#include "ReportTexts.h"
#include "data/Dataset.h"

PageBuilder::PageBuilder(RenderedReport& out, const std::vector<PageAggregate>& pageAggregates)
    : m_out(out), m_pageAggregates(pageAggregates), m_content(out.report->page.contentRect()) {}

void PageBuilder::begin() {
    startPage();
}

void PageBuilder::end() {
    finishPage();
    resolveWaiting();
}

void PageBuilder::startPage() {
    // Stops with a ReportError once the page limit is reached, before another page is added.
    if (m_out.pageCount() >= kMaxPages) {
        throw ReportError(QStringLiteral("Il report supera le %1 pagine: controllare il modello.")
                              .arg(kMaxPages));
    }
    m_out.pages.push_back(RenderedPage{m_out.report->page.size(), {}});
    // One accumulator per page aggregate for the new page, indexed like m_pageAggregates.
    m_pageTotals.emplace_back(m_pageAggregates.size());
    m_labelColumn = 0;
    m_pageHasData = false;
    m_y = m_content.top();
    m_areaBottom = m_content.bottom();
    // The frame's page header comes after the cursor reset, so it starts at the content top.
    m_frame->headPage(*this);
}

void PageBuilder::finishPage() {
    m_labelColumn = 0;
    m_frame->footPage(*this);
}

void PageBuilder::newPage() {
    finishPage();
    // The new page satisfies any pending break.
    m_breakPending = false;
    startPage();
}

void PageBuilder::placeAt(BandInstance&& band, double top) {
    place(std::move(band), m_content.left(), top, false);
}

void PageBuilder::placeFixed(BandInstance&& band) {
    const double height = band.height;
    placeAt(std::move(band), m_y);
    // placeAt leaves the cursor alone; placeFixed moves it past the band.
    m_y += height;
}

int PageBuilder::placeFlow(BandInstance&& band, const ReportBand& design) {
    m_labelColumn = 0;
    // A new page is started on a pending break, on a break-before once the page has data, or when
    // the band misses the remaining room yet fits an empty page; a band too tall even for an empty
    // page stays here and is split.
    if (m_breakPending || (design.pageBreakBefore && m_pageHasData) ||
        (m_pageHasData && band.height > room() + kTolerance &&
         band.height <= m_frame->freshRoom() + kTolerance))
        newPage();
    const int first = pageIndex();
    bool continued = false;
    // Taller than what is left even of an empty page: what fits stays, the rest goes on.
    while (band.height > room() + kTolerance) {
        std::optional<SplitBand> split = splitBand(band, room());
        if (!split && !m_pageHasData)
            break; // not even a line of it fits an empty page: it goes whole
        if (split) {
            place(std::move(split->head), m_content.left(), m_y, continued);
            continued = true;
            m_pageHasData = true;
            band = std::move(split->rest);
        }
        newPage();
    }
    const double height = band.height;
    place(std::move(band), m_content.left(), m_y, continued);
    m_y += height;
    m_pageHasData = true;
    m_breakPending = design.pageBreakAfter;
    // A split band reports the page it started on; otherwise the page it was placed on.
    return continued ? first : pageIndex();
}

int PageBuilder::placeLabel(BandInstance&& band, const ReportBand& design) {
    const int columns = design.columns;
    if (m_labelColumn == 0) {
        // Only a row's first label decides on a new page; the later columns share its top.
        if (m_breakPending || (design.pageBreakBefore && m_pageHasData) ||
            (m_pageHasData && band.height > room() + kTolerance))
            newPage();
        m_labelTop = m_y;
        m_labelHeight = 0;
    }
    const double gap = design.columnGap;
    // With 190 mm of content, 3 columns and a 5 mm gap, each column is 60 mm wide and column 2
    // starts 130 mm from the left.
    const double width = (m_content.width() - gap * (columns - 1)) / columns;
    const double height = band.height;
    place(std::move(band), m_content.left() + m_labelColumn * (width + gap), m_labelTop, false);
    m_labelHeight = std::max(m_labelHeight, height);
    // The cursor sits under the tallest label of the row so far.
    m_y = m_labelTop + m_labelHeight;
    m_pageHasData = true;
    m_breakPending = design.pageBreakAfter;
    m_labelColumn = (m_labelColumn + 1) % columns;
    return pageIndex();
}

void PageBuilder::place(BandInstance&& band, double x, double top, bool continued) {
    RenderedPage& page = m_out.pages.back();
    // Index of the band's first item on the page, which turns a waiting text's index within the
    // band into its index on the page.
    const size_t base = page.items.size();
    // Pieces of a split band after the first keep the same band number.
    if (!continued)
        ++m_bandCount;
    for (Primitive& item : band.items) {
        // Items are positioned relative to the band; this moves them into page coordinates.
        item.rect.translate(x, top);
        item.band = m_bandCount;
        page.items.push_back(std::move(item));
    }
    for (WaitingText& w : band.waiting)
        m_waiting.push_back({pageIndex(), base + size_t(w.item), std::move(w.pieces), w.format});
}

void PageBuilder::countRow(int page, const Dataset* dataset, RowId row) {
    for (size_t k = 0; k < m_pageAggregates.size(); ++k) {
        const PageAggregate& a = m_pageAggregates[k];
        if (a.dataset != dataset)
            continue;
        Accumulator& total = m_pageTotals[size_t(page)][k];
        a.column < 0 ? total.addRow() : total.add(dataset->rowValue(row, a.column));
    }
}

void PageBuilder::resolveWaiting() {
    for (Waiting& w : m_waiting) {
        Primitive& item = m_out.pages[size_t(w.page)].items[w.item];
        QString text;
        for (const TextPiece& piece : w.pieces) {
            switch (piece.kind) {
            case TextPiece::Kind::Ready:
                text += piece.text;
                break;
            case TextPiece::Kind::Page:
                // Page numbers are 1-based.
                text += QString::number(w.page + 1);
                break;
            case TextPiece::Kind::TotalPages:
                text += QString::number(m_out.pageCount());
                break;
            case TextPiece::Kind::PageAggregate: {
                const PageAggregate& a = m_pageAggregates[size_t(piece.pageAggregate)];
                const ValueFormat& format = ReportTexts::formatOf(a.function, *w.format);
                const QVariant value =
                    m_pageTotals[size_t(w.page)][size_t(piece.pageAggregate)].result(
                        a.function, a.column < 0, piece.own);
                text += format.format(value);
                // When the whole text is the aggregate, the raw value and its mask are also kept
                // on the item, next to the formatted text.
                if (w.pieces.size() == 1 && !value.isNull()) {
                    item.value = value;
                    item.mask = format.mask();
                }
                break;
            }
            }
        }
        item.text = text;
    }
}
