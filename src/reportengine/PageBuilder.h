#pragma once

#include "Accumulator.h"
#include "BandLayout.h"
#include "data/RowSelection.h"

#include <vector>

class Dataset;
class PageBuilder;
struct PageAggregate;

// What the flow of bands puts around the data of every page; the page builder asks for it
// when a page starts and ends.
class PageFrame {
public:
    virtual ~PageFrame() = default;
    // Places the bands that head a page (title, headers, repeated group headers) and says
    // where its data area ends (setAreaBottom).
    virtual void headPage(PageBuilder& pages) = 0;
    // Places the bands at the foot of a page.
    virtual void footPage(PageBuilder& pages) = 0;
    // The height of the data area of the pages still to come, under their headers.
    virtual double freshRoom() = 0;
};

// The pages of a report being laid out: bands placed one under the other in the data area
// of each page, a new page where the next band does not fit (or a template asks for one),
// a band taller than a page divided across pages, labels in columns; the rows each page
// prints for its page totals; [Page], [TotalPages] and page totals filled in at the end.
class PageBuilder {
public:
    static constexpr int kMaxPages = 50000;
    static constexpr double kTolerance = 1e-6;

    PageBuilder(RenderedReport& out, const std::vector<PageAggregate>& pageAggregates);

    void setFrame(PageFrame& frame) { m_frame = &frame; }
    // The first page; throws ReportError beyond kMaxPages pages.
    void begin();
    // Ends the last page and fills in what waited for the pages.
    void end();

    int pageIndex() const { return m_out.pageCount() - 1; }
    QRectF content() const { return m_content; }
    double y() const { return m_y; }
    // What is left of the data area of this page.
    double room() const { return m_areaBottom - m_y; }
    double areaBottom() const { return m_areaBottom; }
    void setAreaBottom(double bottom) { m_areaBottom = bottom; }
    bool pageHasData() const { return m_pageHasData; }
    void newPage();
    // The next data band starts a new page.
    void breakBeforeNext() { m_breakPending = true; }

    // A band at a fixed place of the page (headers and footers), not data.
    void placeAt(BandInstance&& band, double top);
    // A band at the current position, which moves below it; not data.
    void placeFixed(BandInstance&& band);
    // A band of data: on a new page when it does not fit where it would go but fits on a
    // fresh one; divided across pages when it is taller than a page. Returns the page it
    // starts on.
    int placeFlow(BandInstance&& band, const ReportBand& design);
    // A label: the band printed across the page's columns, left to right, then down.
    int placeLabel(BandInstance&& band, const ReportBand& design);
    // A row of dataset printed on page, for the page totals.
    void countRow(int page, const Dataset* dataset, RowId row);

private:
    void startPage();
    void finishPage();
    void place(BandInstance&& band, double x, double top, bool continued);
    void resolveWaiting();

    RenderedReport& m_out;
    const std::vector<PageAggregate>& m_pageAggregates;
    PageFrame* m_frame = nullptr;
    QRectF m_content;
    double m_y = 0;
    double m_areaBottom = 0;
    bool m_pageHasData = false;
    bool m_breakPending = false;
    int m_bandCount = 0;
    int m_labelColumn = 0;
    double m_labelTop = 0;
    double m_labelHeight = 0;
    // Per page, per page aggregate.
    std::vector<std::vector<Accumulator>> m_pageTotals;
    struct Waiting {
        int page;
        size_t item;
        std::vector<TextPiece> pieces;
        const ValueFormat* format;
    };
    std::vector<Waiting> m_waiting;
};
