/*
 * Lays a report template out into rendered pages. Run first prepares every band once (texts,
 * fonts, decoded images), reads the master rows, works out each row's group keys, sorts the rows
 * when a group asks for it, and indexes the detail rows by their link value. It then walks the
 * master rows in order, closing and opening groups and placing each master band with its details,
 * and starts a new page whenever a band would run past the area above the footers. Texts read the
 * current row, line and aggregates back from Run through TextContext. Page numbers, total pages
 * and page aggregates are stored as deferred pieces and filled in after the last page. A fresh Run
 * is built for each ReportEngine::run call, so every run starts from empty state.
 */
#include "ReportEngine.h"

#include "Accumulator.h"
#include "BandLayout.h"
#include "ReportData.h"
#include "ReportError.h"
#include "ReportFonts.h"
#include "common/Clock.h"
#include "data/Dataset.h"

#include <QCollator>
#include <QHash>

namespace {

// Slack in height comparisons, so a band that ends exactly at the area bottom is not pushed to the
// next page by rounding.
constexpr double kTolerance = 1e-6;
// Progress is reported after every 256th master row. With 600 rows the callback gets 256 and 512;
// a run of fewer than 256 rows never calls it.
constexpr int kProgressStep = 256;

// One group nesting level, with index 0 outermost. The condition is evaluated on each master row
// to give that row's key for the level.
struct GroupLevel {
    PreparedBand header;
    PreparedBand footer; // band null when the group has none
    PreparedText condition;
};

// The master-row range [first, end) of a group being printed. headerPlaced stops startPage from
// repeating a header whose own placement caused the page break.
struct OpenGroup {
    int first;
    int end;
    bool headerPlaced = false;
};

// A text item whose content waits for the page count or page totals: the page index, the item's
// index in that page's items, the text pieces, and the format for page aggregates.
struct DeferredText {
    int page;
    size_t item;
    std::vector<TextPiece> pieces;
    const ValueFormat* format;
};

// Default aggregate scope for texts, by band kind. Bands that are neither title, summary nor
// page-level get the innermost open group; aggregate() widens that to all rows when no group is
// open.
AggregateScope autoScopeOf(BandKind kind) {
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return AggregateScope::Report;
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::ColumnHeader:
    case BandKind::ColumnFooter:
        return AggregateScope::Page;
    default:
        return AggregateScope::Group;
    }
}

class Run : public TextContext {
public:
    Run(std::shared_ptr<const ReportTemplate> report, const ReportData& data,
        const QDateTime& runTime, const std::function<void(int, int)>& progress)
        : m_report(std::move(report)), m_texts(data, runTime), m_progress(progress) {
        // The rendered report keeps the template alive, and m_content is the printable rectangle
        // that every placement measures from.
        m_out.report = m_report;
        m_content = m_report->page.contentRect();
    }

    RenderedReport run();

    RowId rowOf(const Dataset& dataset) const override;
    int line() const override { return m_line; }
    QVariant aggregate(const PreparedSegment& segment) const override;

private:
    // Preparation
    void prepare();
    PreparedBand prepareBand(const ReportBand* band);
    void collectMasterRows();
    void indexDetails();
    QString groupKey(const GroupLevel& group, RowId row);
    const std::vector<RowId>& detailsOf(RowId master) const;

    // The walk
    void walk();
    void openGroups(int fromLevel, int row);
    void closeGroups(int toLevel, int lastRow);
    void printMaster(int index);
    int groupEnd(int level, int row) const;
    double heightOf(const PreparedBand& band) { return layOutBand(band, m_texts, *this).height; }
    double masterHeight(int index);
    double groupHeight(int level, int first, int end);
    void setRow(RowId master, RowId detail, int line);

    // Pages
    void startPage();
    void finishPage();
    void newPage();
    void placeFixed(const PreparedBand& band);
    void placeFlow(const PreparedBand& band);
    void placeLabel(const PreparedBand& band);
    void makeRoom(const ReportBand& band, double height);
    void placeAt(BandInstance&& instance, double x, double y);
    void feedPage(const Dataset* dataset, RowId row);
    void resolveDeferred();
    bool onFirstPage() const { return m_out.pages.size() == 1; }

    std::shared_ptr<const ReportTemplate> m_report;
    ReportTexts m_texts;
    // A reference: the callable must outlive the Run, which holds because ReportEngine::run builds
    // Run as a temporary.
    const std::function<void(int, int)>& m_progress;
    RenderedReport m_out;
    QRectF m_content;

    PreparedBand m_title, m_pageHeader, m_columnHeader, m_master, m_detail, m_columnFooter,
        m_pageFooter, m_summary;
    std::vector<GroupLevel> m_groups;
    const Dataset* m_masterData = nullptr;
    const Dataset* m_detailData = nullptr;
    int m_masterLink = -1;
    std::vector<RowId> m_masterRows;
    std::vector<int> m_breakLevel; // by master index: the outermost group that starts there
    QHash<QString, std::vector<RowId>> m_details;

    RowId m_masterRow = -1;
    RowId m_detailRow = -1;
    int m_line = 0;
    std::vector<OpenGroup> m_open;
    mutable QHash<QPair<const PreparedSegment*, quint64>, Accumulator> m_aggregates;

    double m_y = 0;
    double m_areaBottom = 0;
    bool m_pageHasData = false;
    bool m_breakPending = false;
    int m_bandCount = 0;
    int m_labelColumn = 0;
    double m_labelTop = 0;
    double m_labelHeight = 0;
    std::vector<std::vector<Accumulator>> m_pageTotals;
    std::vector<DeferredText> m_deferred;
};

// ---------------------------------------------------------------- preparation

PreparedBand Run::prepareBand(const ReportBand* band) {
    // A null band gives a prepared band with a null band pointer. Callers test .band before
    // placing it.
    PreparedBand prepared;
    prepared.band = band;
    if (!band)
        return prepared;
    // Texts in master and detail bands are prepared against the detail dataset, or null when there
    // is none. All other bands get null.
    const bool data = band->kind == BandKind::MasterData || band->kind == BandKind::DetailData;
    for (const ReportObject& o : band->objects) {
        PreparedObject p;
        p.object = &o;
        if (o.kind == ReportObject::Kind::Text) {
            p.text = m_texts.prepare(o.text, o.format, autoScopeOf(band->kind),
                                     data ? m_detailData : nullptr);
            p.font = ReportFonts::font(o);
            // One text that can grow or shrink makes the band's height depend on its content.
            prepared.resizes = prepared.resizes || o.canGrow || o.canShrink;
        } else if (o.kind == ReportObject::Kind::Image) {
            // Each image is decoded once per run and stored in m_out.images; the object keeps only
            // its index. Data that does not decode leaves a null QImage in the list.
            QImage image;
            image.loadFromData(o.imageData);
            p.image = int(m_out.images.size());
            m_out.images.push_back(image);
        }
        prepared.objects.push_back(std::move(p));
    }
    return prepared;
}

void Run::prepare() {
    const ReportTemplate& t = *m_report;
    const ReportBand* master = t.band(BandKind::MasterData);
    // A detail band is only considered when there is a master band.
    const ReportBand* detail = master ? t.band(BandKind::DetailData) : nullptr;
    if (master)
        m_masterData = &m_texts.dataset(master->dataset);
    if (detail) {
        m_detailData = &m_texts.dataset(detail->dataset);
        m_masterLink = m_texts.column(*m_masterData, detail->masterField);
        m_texts.column(*m_detailData, detail->detailField);
    }
    m_title = prepareBand(t.band(BandKind::ReportTitle));
    m_pageHeader = prepareBand(t.band(BandKind::PageHeader));
    m_columnHeader = prepareBand(t.band(BandKind::ColumnHeader));
    m_master = prepareBand(master);
    m_detail = prepareBand(detail);
    m_columnFooter = prepareBand(t.band(BandKind::ColumnFooter));
    m_pageFooter = prepareBand(t.band(BandKind::PageFooter));
    m_summary = prepareBand(t.band(BandKind::ReportSummary));
    if (master) {
        const auto headers = t.bandsOf(BandKind::GroupHeader);
        const auto footers = t.bandsOf(BandKind::GroupFooter);
        for (size_t level = 0; level < headers.size(); ++level) {
            // Footers are paired from the innermost level. With 3 headers and 2 footers: level 2
            // gets footers[0], level 1 gets footers[1], level 0 gets none.
            const size_t fromInside = headers.size() - 1 - level;
            m_groups.push_back(
                {prepareBand(headers[level]),
                 prepareBand(fromInside < footers.size() ? footers[fromInside] : nullptr),
                 m_texts.prepare(headers[level]->condition, {}, AggregateScope::Report, nullptr)});
        }
        // Groups, master rows and the detail index exist only with a master band, so walk() prints
        // nothing without one.
        collectMasterRows();
        indexDetails();
    }
}

QString Run::groupKey(const GroupLevel& group, RowId row) {
    // Setting the master row lets the condition's fields read this row through rowOf. The row
    // stays set until the caller resets it.
    m_masterRow = row;
    return m_texts.evaluate(group.condition, *this);
}

void Run::collectMasterRows() {
    m_masterRows = m_masterData->rowIdsFrom(0);
    const size_t n = m_masterRows.size();
    // Every key is computed once per level and row, so evaluations cost levels times rows.
    std::vector<std::vector<QString>> keys(m_groups.size(), std::vector<QString>(n));
    for (size_t level = 0; level < m_groups.size(); ++level) {
        for (size_t i = 0; i < n; ++i)
            keys[level][i] = groupKey(m_groups[level], m_masterRows[i]);
    }
    // Groups that sort take the rows in the order of their values, outermost first.
    std::vector<size_t> sortLevels;
    for (size_t level = 0; level < m_groups.size(); ++level) {
        if (m_groups[level].header.band->sortRows)
            sortLevels.push_back(level);
    }
    if (!sortLevels.empty()) {
        // Numeric mode orders "2" before "10". The sort is stable, so rows with equal keys keep
        // the dataset's order.
        QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
        collator.setNumericMode(true);
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (size_t level : sortLevels) {
                if (const int c = collator.compare(keys[level][a], keys[level][b]))
                    return c < 0;
            }
            return false;
        });
        std::vector<RowId> rows(n);
        // Keys of non-sorting levels are permuted too, so break detection below sees them in the
        // printed order.
        auto sortedKeys = keys;
        for (size_t i = 0; i < n; ++i) {
            rows[i] = m_masterRows[order[i]];
            for (size_t level = 0; level < keys.size(); ++level)
                sortedKeys[level][i] = keys[level][order[i]];
        }
        m_masterRows = std::move(rows);
        keys = std::move(sortedKeys);
    }
    const int levels = int(m_groups.size());
    // For each row this records the outermost level whose key differs from the previous row; row 0
    // gets 0. A row that changes no key gets levels, meaning no group starts there. Example with
    // two levels and keys (A,x), (A,y), (B,y): the levels are 0, 1, 0.
    m_breakLevel.assign(n, levels);
    for (size_t i = 0; i < n; ++i) {
        for (int level = 0; level < levels; ++level) {
            if (i == 0 || keys[size_t(level)][i] != keys[size_t(level)][i - 1]) {
                m_breakLevel[i] = level;
                break;
            }
        }
    }
    // Cleared so texts evaluated outside the walk fall back to the dataset bookmark.
    m_masterRow = -1;
}

void Run::indexDetails() {
    if (!m_detailData)
        return;
    // Detail rows are bucketed by the text form of their link value, so an integer 5 and a string
    // "5" match. Rows with a null link are left out of the index.
    const int link = m_detailData->fieldIndex(m_detail.band->detailField);
    for (RowId row : m_detailData->rowIdsFrom(0)) {
        const QVariant key = m_detailData->rowValue(row, link);
        if (!key.isNull())
            m_details[key.toString()].push_back(row);
    }
}

const std::vector<RowId>& Run::detailsOf(RowId master) const {
    // The returned reference points either to this static empty list or to a bucket of m_details,
    // which does not change after indexDetails.
    static const std::vector<RowId> none;
    if (!m_detailData || master < 0)
        return none;
    const QVariant key = m_masterData->rowValue(master, m_masterLink);
    const auto found = m_details.constFind(key.toString());
    return key.isNull() || found == m_details.constEnd() ? none : *found;
}

// ---------------------------------------------------------------- texts

RowId Run::rowOf(const Dataset& dataset) const {
    // During the walk the current master and detail rows answer. Other datasets, and any band
    // printed with no current row (the summary), get the dataset's bookmark.
    if (&dataset == m_masterData && m_masterRow >= 0)
        return m_masterRow;
    if (&dataset == m_detailData && m_detailRow >= 0)
        return m_detailRow;
    return dataset.bookmark();
}

QVariant Run::aggregate(const PreparedSegment& s) const {
    // The master rows in scope, and whether only the printed master's details count.
    int first = 0;
    int end = int(m_masterRows.size());
    bool oneMaster = false;
    if (s.scope == AggregateScope::Group && !m_open.empty()) {
        first = m_open.back().first;
        end = m_open.back().end;
    } else if (s.scope == AggregateScope::Details) {
        oneMaster = true;
    }
    // Packs the scope into one cache key. For example, first 3 and end 7 give 3<<32|7; Details
    // puts the master row in the high half.
    const quint64 scopeId =
        oneMaster ? quint64(m_masterRow) << 32 | 0xFFFFFFFFu : quint64(first) << 32 | quint64(end);
    const auto key =
        qMakePair(&s, s.dataset == m_masterData || s.dataset == m_detailData ? scopeId : 0);
    auto cached = m_aggregates.find(key);
    if (cached == m_aggregates.end()) {
        Accumulator total;
        const auto feed = [&](RowId row) {
            // A negative column means the function counts rows instead of adding values.
            s.column < 0 ? total.addRow() : total.add(s.dataset->rowValue(row, s.column));
        };
        if (s.dataset == m_masterData) {
            for (int i = first; i < end; ++i)
                feed(m_masterRows[size_t(i)]);
        } else if (s.dataset == m_detailData) {
            if (oneMaster) {
                for (RowId d : detailsOf(m_masterRow))
                    feed(d);
            } else {
                for (int i = first; i < end; ++i) {
                    for (RowId d : detailsOf(m_masterRows[size_t(i)]))
                        feed(d);
                }
            }
        } else if (s.dataset->isActive()) {
            for (RowId row : s.dataset->rowIdsFrom(0))
                feed(row);
        }
        cached = m_aggregates.insert(key, total);
    }
    // The cached accumulator gives the function's result, together with the segment's field value
    // read through the current row.
    return cached->result(s.function, s.column < 0, ReportTexts::fieldValue(s, *this));
}

// ---------------------------------------------------------------- the walk

RenderedReport Run::run() {
    // The order matters. Pages and the title start before the walk. The summary follows with no
    // current row. The last page is closed before deferred texts are filled, because only then is
    // the total page count known.
    prepare();
    startPage();
    walk();
    setRow(-1, -1, 0);
    if (m_summary.band)
        placeFlow(m_summary);
    finishPage();
    resolveDeferred();
    return std::move(m_out);
}

// line is the 1-based number texts show: the master index plus 1 for master and group bands, and
// the position within its master plus 1 for the detail band.
void Run::setRow(RowId master, RowId detail, int line) {
    m_masterRow = master;
    m_detailRow = detail;
    m_line = line;
}

void Run::walk() {
    const int n = int(m_masterRows.size());
    // With break levels 0, 1, 0 over two levels: row 1 closes and reopens level 1 only, and row 2
    // closes levels 1 and 0, then opens 0 and 1. A row whose break level equals the level count
    // closes and opens nothing.
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            closeGroups(m_breakLevel[size_t(i)], i - 1);
        openGroups(i == 0 ? 0 : m_breakLevel[size_t(i)], i);
        printMaster(i);
        if (m_progress && (i + 1) % kProgressStep == 0)
            m_progress(i + 1, n);
    }
    // Every group still open is closed with the last row current.
    if (n > 0)
        closeGroups(0, n - 1);
}

int Run::groupEnd(int level, int row) const {
    // The end is exclusive: it is the next row where this group or an outer one changes. With
    // break levels 0, 1, 0, groupEnd(0, 0) is 2 and groupEnd(1, 0) is 1.
    int end = row + 1;
    while (end < int(m_masterRows.size()) && m_breakLevel[size_t(end)] > level)
        ++end;
    return end;
}

void Run::openGroups(int fromLevel, int row) {
    for (int level = fromLevel; level < int(m_groups.size()); ++level) {
        const GroupLevel& group = m_groups[size_t(level)];
        const int end = groupEnd(level, row);
        // The range is pushed before the header is placed, so group aggregates in the header
        // already cover the new group.
        m_open.push_back({row, end});
        setRow(m_masterRows[size_t(row)], -1, row + 1);
        if (group.header.band->keepTogether) {
            const double height = groupHeight(level, row, end);
            // A new page is taken only when the page has data, the group overflows, and the whole
            // group fits between content top and area bottom. Taller groups simply flow across
            // pages.
            if (m_pageHasData && m_y + height > m_areaBottom + kTolerance &&
                height <= m_areaBottom - m_content.top())
                newPage();
        }
        placeFlow(group.header);
        m_open.back().headerPlaced = true;
    }
}

void Run::closeGroups(int toLevel, int lastRow) {
    for (int level = int(m_groups.size()) - 1; level >= toLevel; --level) {
        // Footers print innermost first, with the group's last row current. Each group is popped
        // only after its footer, so the footer's group aggregates see its own range.
        setRow(m_masterRows[size_t(lastRow)], -1, lastRow + 1);
        if (m_groups[size_t(level)].footer.band)
            placeFlow(m_groups[size_t(level)].footer);
        m_open.pop_back();
    }
}

void Run::printMaster(int index) {
    const RowId row = m_masterRows[size_t(index)];
    setRow(row, -1, index + 1);
    // With more than one column the master prints as labels, and keepTogether is not applied.
    const bool labels = m_master.band->columns > 1;
    if (m_master.band->keepTogether && !labels) {
        const double height = masterHeight(index);
        if (m_pageHasData && m_y + height > m_areaBottom + kTolerance &&
            height <= m_areaBottom - m_content.top())
            newPage();
    }
    labels ? placeLabel(m_master) : placeFlow(m_master);
    // Page totals are fed after placement, so a row whose band started a new page counts on that
    // new page.
    feedPage(m_masterData, row);
    if (!m_detail.band)
        return;
    const std::vector<RowId>& details = detailsOf(row);
    for (size_t k = 0; k < details.size(); ++k) {
        setRow(row, details[k], int(k) + 1);
        placeFlow(m_detail);
        feedPage(m_detailData, details[k]);
    }
    // Restoring the master row after the details keeps later footers and texts on the master.
    setRow(row, -1, index + 1);
}

double Run::masterHeight(int index) {
    const RowId row = m_masterRows[size_t(index)];
    // Bands are laid out only to measure them. Rows are set as printing would set them, so growing
    // or shrinking texts measure as they will print.
    setRow(row, -1, index + 1);
    double height = heightOf(m_master);
    if (m_detail.band) {
        const std::vector<RowId>& details = detailsOf(row);
        for (size_t k = 0; k < details.size(); ++k) {
            setRow(row, details[k], int(k) + 1);
            height += heightOf(m_detail);
        }
    }
    setRow(row, -1, index + 1);
    return height;
}

// The height a whole group takes: its header, its rows with the inner groups' headers and
// footers, its footer. Labels count one band per row, so the figure errs on the safe side.
double Run::groupHeight(int level, int first, int end) {
    const int levels = int(m_groups.size());
    const auto footer = [&](int lv, int row) {
        if (!m_groups[size_t(lv)].footer.band)
            return 0.0;
        setRow(m_masterRows[size_t(row)], -1, row + 1);
        return heightOf(m_groups[size_t(lv)].footer);
    };
    setRow(m_masterRows[size_t(first)], -1, first + 1);
    double height = heightOf(m_groups[size_t(level)].header);
    for (int i = first; i < end; ++i) {
        // Footers of inner groups that end just before row i.
        for (int lv = levels - 1; lv > level; --lv) {
            if (i > first && m_breakLevel[size_t(i)] <= lv)
                height += footer(lv, i - 1);
        }
        // Headers of inner groups that start at row i.
        for (int lv = level + 1; lv < levels; ++lv) {
            if (i == first || m_breakLevel[size_t(i)] <= lv) {
                setRow(m_masterRows[size_t(i)], -1, i + 1);
                height += heightOf(m_groups[size_t(lv)].header);
            }
        }
        height += masterHeight(i);
    }
    // Footers of this group and of every inner group, all closing at the last row.
    for (int lv = levels - 1; lv >= level; --lv)
        height += footer(lv, end - 1);
    setRow(m_masterRows[size_t(first)], -1, first + 1);
    return height;
}

// ---------------------------------------------------------------- pages

void Run::startPage() {
    // The page cap stops runaway layouts with a ReportError instead of an unbounded page list.
    if (m_out.pageCount() >= ReportEngine::kMaxPages) {
        throw ReportError(QStringLiteral("Il report supera le %1 pagine: controllare il modello.")
                              .arg(ReportEngine::kMaxPages));
    }
    m_out.pages.push_back(RenderedPage{m_report->page.size(), {}});
    // Each page gets a fresh set of accumulators, one per page aggregate, which feedPage fills.
    m_pageTotals.emplace_back(m_texts.pageAggregates().size());
    m_labelColumn = 0;
    m_pageHasData = false;
    m_y = m_content.top();
    // The title appears only on the first page, above the page header. Its pageBreakAfter leaves a
    // pending break, so the first flowing band starts page 2.
    if (onFirstPage() && m_title.band) {
        placeFixed(m_title);
        m_breakPending = m_title.band->pageBreakAfter;
    }
    const bool footerHere =
        m_pageFooter.band && (!onFirstPage() || m_pageFooter.band->printOnFirstPage);
    if (m_pageHeader.band && (!onFirstPage() || m_pageHeader.band->printOnFirstPage))
        placeFixed(m_pageHeader);
    if (m_columnHeader.band)
        placeFixed(m_columnHeader);
    // The area bottom reserves the template heights of the column footer and of the page footer,
    // the latter only when it prints on this page.
    m_areaBottom = m_content.bottom() - (footerHere ? m_pageFooter.band->height : 0) -
                   (m_columnFooter.band ? m_columnFooter.band->height : 0);
    // Open group headers that were already placed and ask to repeat are redrawn outermost first,
    // as fixed bands that do not mark the page as holding data.
    for (size_t level = 0; level < m_open.size(); ++level) {
        const PreparedBand& header = m_groups[level].header;
        if (m_open[level].headerPlaced && header.band->repeatOnEveryPage)
            placeFixed(header);
    }
}

void Run::finishPage() {
    m_labelColumn = 0;
    if (m_columnFooter.band) {
        // The column footer is pinned to the area bottom, and the page footer to the content
        // bottom, whatever height the data reached.
        m_y = m_areaBottom;
        placeFixed(m_columnFooter);
    }
    if (m_pageFooter.band && (!onFirstPage() || m_pageFooter.band->printOnFirstPage)) {
        m_y = m_content.bottom() - m_pageFooter.band->height;
        placeFixed(m_pageFooter);
    }
}

void Run::newPage() {
    finishPage();
    // Clearing the pending break first stops makeRoom from breaking again on the fresh page.
    m_breakPending = false;
    startPage();
}

void Run::placeFixed(const PreparedBand& band) {
    // Fixed bands never trigger a page break and do not count as page data. They serve the title,
    // headers and footers.
    BandInstance instance = layOutBand(band, m_texts, *this);
    const double height = instance.height;
    placeAt(std::move(instance), m_content.left(), m_y);
    m_y += height;
}

void Run::makeRoom(const ReportBand& band, double height) {
    // A page with no data is never broken for overflow or pageBreakBefore. A band taller than the
    // area is therefore placed on an empty page as it is.
    if (m_breakPending || (band.pageBreakBefore && m_pageHasData) ||
        (m_pageHasData && m_y + height > m_areaBottom + kTolerance))
        newPage();
}

void Run::placeFlow(const PreparedBand& band) {
    BandInstance instance = layOutBand(band, m_texts, *this);
    // Resetting the label column makes labels that follow a flowing band start a new row.
    m_labelColumn = 0;
    makeRoom(*band.band, instance.height);
    const double height = instance.height;
    placeAt(std::move(instance), m_content.left(), m_y);
    m_y += height;
    m_pageHasData = true;
    m_breakPending = band.band->pageBreakAfter;
}

// Labels fill a row of columns left to right, then the next row.
void Run::placeLabel(const PreparedBand& band) {
    BandInstance instance = layOutBand(band, m_texts, *this);
    const int columns = band.band->columns;
    if (m_labelColumn == 0) {
        // Only the first label of a row checks for room and fixes the row's top.
        makeRoom(*band.band, instance.height);
        m_labelTop = m_y;
        m_labelHeight = 0;
    }
    const double gap = band.band->columnGap;
    // For example, a 190 width, a gap of 5 and 3 columns give (190 - 10) / 3 = 60, so the third
    // label sits at left + 130.
    const double width = (m_content.width() - gap * (columns - 1)) / columns;
    const double height = instance.height;
    placeAt(std::move(instance), m_content.left() + m_labelColumn * (width + gap), m_labelTop);
    m_labelHeight = std::max(m_labelHeight, height);
    // The flow position follows the tallest label in the current row so far.
    m_y = m_labelTop + m_labelHeight;
    m_pageHasData = true;
    m_breakPending = band.band->pageBreakAfter;
    m_labelColumn = (m_labelColumn + 1) % columns;
}

void Run::placeAt(BandInstance&& instance, double x, double y) {
    RenderedPage& page = m_out.pages.back();
    const size_t base = page.items.size();
    for (Primitive& item : instance.items) {
        item.rect.translate(x, y);
        // Bands are numbered in placement order across the whole run.
        item.band = m_bandCount;
        page.items.push_back(std::move(item));
    }
    for (size_t k = 0; k < instance.deferred.size(); ++k) {
        // Deferred indices count within the band's own items, so the page's item count before this
        // band rebases them. Formats pair with the deferred texts by index.
        m_deferred.push_back({m_out.pageCount() - 1, base + size_t(instance.deferred[k].first),
                              std::move(instance.deferred[k].second), instance.deferredFormats[k]});
    }
    ++m_bandCount;
}

void Run::feedPage(const Dataset* dataset, RowId row) {
    const std::vector<PageAggregate>& aggregates = m_texts.pageAggregates();
    // Each page aggregate over this dataset receives the row, in the current page's totals.
    for (size_t k = 0; k < aggregates.size(); ++k) {
        const PageAggregate& a = aggregates[k];
        if (a.dataset != dataset)
            continue;
        Accumulator& total = m_pageTotals.back()[k];
        a.column < 0 ? total.addRow() : total.add(dataset->rowValue(row, a.column));
    }
}

void Run::resolveDeferred() {
    const std::vector<PageAggregate>& aggregates = m_texts.pageAggregates();
    for (DeferredText& d : m_deferred) {
        QString text;
        for (const TextPiece& piece : d.pieces) {
            switch (piece.kind) {
            case TextPiece::Kind::Ready:
                text += piece.text;
                break;
            case TextPiece::Kind::Page:
                // Page numbers shown are 1-based; the total is the final page count.
                text += QString::number(d.page + 1);
                break;
            case TextPiece::Kind::TotalPages:
                text += QString::number(m_out.pageCount());
                break;
            case TextPiece::Kind::PageAggregate: {
                const PageAggregate& a = aggregates[size_t(piece.pageAggregate)];
                // A page aggregate shows the totals of the page the text sits on, formatted with
                // that text's format.
                text += d.format->format(
                    m_pageTotals[size_t(d.page)][size_t(piece.pageAggregate)].result(
                        a.function, a.column < 0, piece.own));
                break;
            }
            }
        }
        // The finished text replaces the placeholder in the item recorded at placement.
        m_out.pages[size_t(d.page)].items[d.item].text = text;
    }
}

} // namespace

// The run time is fixed when the engine is built, so every run of the same engine shows the same
// time.
ReportEngine::ReportEngine(std::shared_ptr<const ReportTemplate> report, const ReportData& data)
    : m_report(std::move(report)), m_data(data), m_runTime(Clock::now()) {}

RenderedReport ReportEngine::run() const {
    // A new Run per call keeps runs independent; onProgress is reached by reference while the run
    // lasts.
    return Run(m_report, m_data, m_runTime, onProgress).run();
}
