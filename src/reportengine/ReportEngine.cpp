/*
 * Lays out one run of a report. Run prepares each band of the template once and groups the master
 * rows through GroupedRows. It then walks the rows, opening and closing group bands around each
 * master row and its details. Every band goes to PageBuilder, which calls back headPage, footPage
 * and freshRoom as pages start and end. Texts are evaluated with Run as their TextContext: rowOf
 * and line give the row being printed and aggregate the totals of the current scope. So setRow
 * must be called before a band is laid out or measured.
 */
#include "ReportEngine.h"

#include "BandLayout.h"
#include "GroupedRows.h"
#include "PageBuilder.h"
#include "ReportData.h"
#include "ReportFonts.h"
#include "common/Clock.h"
#include "data/Dataset.h"

namespace {

constexpr double kTolerance = PageBuilder::kTolerance;
// walk reports progress once every 256 master rows, not for each row.
constexpr int kProgressStep = 256;

struct GroupLevel {
    PreparedBand header;
    PreparedBand footer; // band null when the group has none
    PreparedText condition;
};

// A group open during the walk covers master row indexes first (inclusive) to end (exclusive).
// headerPlaced decides whether headPage repeats its header.
struct OpenGroup {
    int first;
    int end;
    bool headerPlaced = false;
};

// The scope a band's aggregates take by default: the whole report in the title and summary, the
// page in page and column headers and footers, and the innermost open group elsewhere.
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

// The flow of bands: the title, the groups opened and closed around the master rows, each
// master row with its details, the summary; and, for every page, its headers and footers.
// Groups and totals come from GroupedRows, the pages from PageBuilder.
class Run : public TextContext, public PageFrame {
public:
    // m_pages takes m_out and the page aggregates of m_texts, so both must be built before it; the
    // order of the member declarations gives that.
    Run(std::shared_ptr<const ReportTemplate> report, const ReportData& data,
        const QDateTime& runTime, const std::function<void(int, int)>& progress)
        : m_report(std::move(report)), m_texts(data, runTime),
          m_progress(progress), m_out{m_report, {}, {}}, m_pages(m_out, m_texts.pageAggregates()) {}

    RenderedReport run();

    RowId rowOf(const Dataset& dataset) const override;
    int line() const override { return m_line; }
    QVariant aggregate(const PreparedSegment& segment) const override;

    void headPage(PageBuilder& pages) override;
    void footPage(PageBuilder& pages) override;
    double freshRoom() override;

private:
    void prepare();
    PreparedBand prepareBand(const ReportBand* band);
    void prepareGroups();

    void walk();
    void openGroups(int fromLevel, int row);
    void closeGroups(int toLevel, int lastRow);
    void printMaster(int index);
    void setRow(RowId master, RowId detail, int line);
    BandInstance layOut(const PreparedBand& band) { return layOutBand(band, m_texts, *this); }
    double heightOf(const PreparedBand& band) { return layOut(band).height; }
    double masterHeight(int index);
    double groupHeight(int level, int first, int end);
    // keepTogether: a new page when what must stay together does not fit where it would go
    // but fits on a page of its own.
    void keepTogether(double height);
    bool pageFooterHere() const;
    double footersHeight(bool pageFooter) const;

    std::shared_ptr<const ReportTemplate> m_report;
    ReportTexts m_texts;
    const std::function<void(int, int)>& m_progress;
    RenderedReport m_out;
    PageBuilder m_pages;

    PreparedBand m_title, m_pageHeader, m_columnHeader, m_master, m_detail, m_columnFooter,
        m_pageFooter, m_summary;
    std::vector<GroupLevel> m_groups;
    const Dataset* m_masterData = nullptr;
    const Dataset* m_detailData = nullptr;
    GroupedRows m_rows;

    RowId m_masterRow = -1;
    RowId m_detailRow = -1;
    int m_line = 0;
    std::vector<OpenGroup> m_open;
};

// ---------------------------------------------------------------- preparation

PreparedBand Run::prepareBand(const ReportBand* band) {
    PreparedBand prepared;
    prepared.band = band;
    if (!band)
        return prepared;
    const bool data = band->kind == BandKind::MasterData || band->kind == BandKind::DetailData;
    for (const ReportObject& o : band->objects) {
        PreparedObject p;
        p.object = &o;
        if (o.kind == ReportObject::Kind::Text) {
            p.text = m_texts.prepare(o.text, o.format, autoScopeOf(band->kind),
                                     data ? m_detailData : nullptr);
            p.font = ReportFonts::font(o);
            p.metrics = ReportFonts::metrics(p.font);
            prepared.resizes = prepared.resizes || o.canGrow || o.canShrink;
        } else if (o.kind == ReportObject::Kind::Image) {
            QImage image;
            image.loadFromData(o.imageData);
            // Each image object is decoded once here and referenced by its index into
            // m_out.images. Data that fails to load leaves a null image, which the painter skips.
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
    // A detail band is used only when there is a master band.
    const ReportBand* detail = master ? t.band(BandKind::DetailData) : nullptr;
    int masterLink = -1;
    int detailLink = -1;
    if (master)
        m_masterData = &m_texts.dataset(master->dataset);
    if (detail) {
        m_detailData = &m_texts.dataset(detail->dataset);
        masterLink = m_texts.column(*m_masterData, detail->masterField);
        detailLink = m_texts.column(*m_detailData, detail->detailField);
    }
    // Bands are prepared after m_masterData and m_detailData are set, because the texts of data
    // bands are prepared with the detail dataset.
    m_title = prepareBand(t.band(BandKind::ReportTitle));
    m_pageHeader = prepareBand(t.band(BandKind::PageHeader));
    m_columnHeader = prepareBand(t.band(BandKind::ColumnHeader));
    m_master = prepareBand(master);
    m_detail = prepareBand(detail);
    m_columnFooter = prepareBand(t.band(BandKind::ColumnFooter));
    m_pageFooter = prepareBand(t.band(BandKind::PageFooter));
    m_summary = prepareBand(t.band(BandKind::ReportSummary));
    // Without a master band there are no rows to group, and walk prints none.
    if (!master)
        return;
    prepareGroups();
    if (m_detailData)
        m_rows.linkDetails(*m_detailData, detailLink, masterLink);
}

void Run::prepareGroups() {
    const auto headers = m_report->bandsOf(BandKind::GroupHeader);
    const auto footers = m_report->bandsOf(BandKind::GroupFooter);
    std::vector<bool> sorts;
    for (size_t level = 0; level < headers.size(); ++level) {
        // Footers pair with headers from the innermost group out. With three headers and two
        // footers, level 2 takes footers[0], level 1 takes footers[1] and level 0 gets none.
        const size_t fromInside = headers.size() - 1 - level;
        m_groups.push_back(
            {prepareBand(headers[level]),
             prepareBand(fromInside < footers.size() ? footers[fromInside] : nullptr),
             m_texts.prepare(headers[level]->condition, {}, AggregateScope::Report, nullptr)});
        sorts.push_back(headers[level]->sortRows);
    }
    // GroupedRows evaluates each level's condition on each row through this callback, which points
    // m_masterRow at that row so rowOf reads it. The reset afterwards lets rowOf fall back to
    // bookmarks.
    m_rows = GroupedRows(*m_masterData, sorts, [this](int level, RowId row) {
        m_masterRow = row;
        return m_texts.evaluateValues(m_groups[size_t(level)].condition, *this);
    });
    m_masterRow = -1;
}

// ---------------------------------------------------------------- texts

RowId Run::rowOf(const Dataset& dataset) const {
    // During the walk, the row comes from setRow. With no row set (-1), the dataset's bookmark()
    // is used.
    if (&dataset == m_masterData && m_masterRow >= 0)
        return m_masterRow;
    if (&dataset == m_detailData && m_detailRow >= 0)
        return m_detailRow;
    return dataset.bookmark();
}

QVariant Run::aggregate(const PreparedSegment& s) const {
    int first = 0;
    int end = m_rows.count();
    RowId master = -1;
    // Group scope totals the rows of the innermost open group, or all rows when none is open.
    // Details scope totals the details of the current master row. Every other scope totals all
    // master rows here.
    if (s.scope == AggregateScope::Group && !m_open.empty()) {
        first = m_open.back().first;
        end = m_open.back().end;
    } else if (s.scope == AggregateScope::Details) {
        master = m_masterRow;
    }
    return m_rows.total(s, first, end, master)
        .result(s.function, s.column < 0, ReportTexts::fieldValue(s, *this));
}

// ---------------------------------------------------------------- the flow

RenderedReport Run::run() {
    prepare();
    m_pages.setFrame(*this);
    m_pages.begin();
    walk();
    // The summary is laid out with no row set, so its fields read bookmarks and its line is 0.
    setRow(-1, -1, 0);
    if (m_summary.band)
        m_pages.placeFlow(layOut(m_summary), *m_summary.band);
    m_pages.end();
    return std::move(m_out);
}

void Run::setRow(RowId master, RowId detail, int line) {
    m_masterRow = master;
    m_detailRow = detail;
    m_line = line;
}

void Run::walk() {
    const int n = m_masterData ? m_rows.count() : 0;
    for (int i = 0; i < n; ++i) {
        // Before row i, the groups from its break level inward close on row i-1 and reopen on row
        // i. The first row opens every level.
        if (i > 0)
            closeGroups(m_rows.breakLevel(i), i - 1);
        openGroups(i == 0 ? 0 : m_rows.breakLevel(i), i);
        printMaster(i);
        if (m_progress && (i + 1) % kProgressStep == 0)
            m_progress(i + 1, n);
    }
    // At the end, every open group closes on the last row.
    if (n > 0)
        closeGroups(0, n - 1);
}

void Run::openGroups(int fromLevel, int row) {
    for (int level = fromLevel; level < int(m_groups.size()); ++level) {
        const GroupLevel& group = m_groups[size_t(level)];
        const int end = m_rows.groupEnd(level, row);
        // The group is pushed before its header is measured or laid out, so the header's group
        // totals cover rows row..end.
        m_open.push_back({row, end});
        setRow(m_rows.at(row), -1, row + 1);
        if (group.header.band->keepTogether)
            keepTogether(groupHeight(level, row, end));
        m_pages.placeFlow(layOut(group.header), *group.header.band);
        // Set only after placement. If placing this header starts a new page, headPage must not
        // also repeat it there.
        m_open.back().headerPlaced = true;
    }
}

void Run::closeGroups(int toLevel, int lastRow) {
    for (int level = int(m_groups.size()) - 1; level >= toLevel; --level) {
        // Footers are laid out on the group's last row, innermost level first, each while its
        // group is still open so that its group totals cover it.
        setRow(m_rows.at(lastRow), -1, lastRow + 1);
        const PreparedBand& footer = m_groups[size_t(level)].footer;
        if (footer.band)
            m_pages.placeFlow(layOut(footer), *footer.band);
        m_open.pop_back();
    }
}

void Run::printMaster(int index) {
    const RowId row = m_rows.at(index);
    setRow(row, -1, index + 1);
    const ReportBand& band = *m_master.band;
    // A master band with more than one column prints as labels, and keepTogether is not applied to
    // labels.
    const bool labels = band.columns > 1;
    if (band.keepTogether && !labels)
        keepTogether(masterHeight(index));
    const int page = labels ? m_pages.placeLabel(layOut(m_master), band)
                            : m_pages.placeFlow(layOut(m_master), band);
    // Each master row, and below it each detail row, is counted on the page its band starts on,
    // for the page totals.
    m_pages.countRow(page, m_masterData, row);
    if (!m_detail.band)
        return;
    const std::vector<RowId>& details = m_rows.detailsOf(row);
    for (size_t k = 0; k < details.size(); ++k) {
        setRow(row, details[k], int(k) + 1);
        m_pages.countRow(m_pages.placeFlow(layOut(m_detail), *m_detail.band), m_detailData,
                         details[k]);
    }
    // Clears the detail row after the details, so the texts that follow read the master row alone.
    setRow(row, -1, index + 1);
}

void Run::keepTogether(double height) {
    // Breaks only when the page already has data, the block exceeds the room left, and it fits a
    // fresh page. Example: room 40, height 60, fresh room 250 gives a new page. With height 300 it
    // stays, and placeFlow divides the bands.
    if (m_pages.pageHasData() && height > m_pages.room() + kTolerance &&
        height <= freshRoom() + kTolerance)
        m_pages.newPage();
}

// Lays out the master band and each detail band with the same rows printMaster will set, sums
// their heights, and leaves the master row set.
double Run::masterHeight(int index) {
    const RowId row = m_rows.at(index);
    setRow(row, -1, index + 1);
    double height = heightOf(m_master);
    if (m_detail.band) {
        const std::vector<RowId>& details = m_rows.detailsOf(row);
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
        setRow(m_rows.at(row), -1, row + 1);
        return heightOf(m_groups[size_t(lv)].footer);
    };
    setRow(m_rows.at(first), -1, first + 1);
    double height = heightOf(m_groups[size_t(level)].header);
    for (int i = first; i < end; ++i) {
        // Before each row after the first, the inner groups that break there add their footer,
        // measured on the previous row, innermost first, as closeGroups places them.
        for (int lv = levels - 1; lv > level; --lv) {
            if (i > first && m_rows.breakLevel(i) <= lv)
                height += footer(lv, i - 1);
        }
        // Inner headers: all of them on the group's first row, and afterwards those from the row's
        // break level inward.
        for (int lv = level + 1; lv < levels; ++lv) {
            if (i == first || m_rows.breakLevel(i) <= lv) {
                setRow(m_rows.at(i), -1, i + 1);
                height += heightOf(m_groups[size_t(lv)].header);
            }
        }
        height += masterHeight(i);
    }
    // The footers of the inner levels and of this level, measured on the group's last row.
    for (int lv = levels - 1; lv >= level; --lv)
        height += footer(lv, end - 1);
    // Measuring moved the current row, so the row openGroups set is restored before the header is
    // placed.
    setRow(m_rows.at(first), -1, first + 1);
    return height;
}

// ---------------------------------------------------------------- page frame

bool Run::pageFooterHere() const {
    // The first page has a page footer only when the band asks for it; later pages always have
    // one.
    return m_pageFooter.band && (m_pages.pageIndex() > 0 || m_pageFooter.band->printOnFirstPage);
}

double Run::footersHeight(bool pageFooter) const {
    return (pageFooter ? m_pageFooter.band->height : 0) +
           (m_columnFooter.band ? m_columnFooter.band->height : 0);
}

void Run::headPage(PageBuilder& pages) {
    const bool firstPage = pages.pageIndex() == 0;
    if (firstPage && m_title.band) {
        pages.placeFixed(layOut(m_title));
        if (m_title.band->pageBreakAfter)
            pages.breakBeforeNext();
    }
    if (m_pageHeader.band && (!firstPage || m_pageHeader.band->printOnFirstPage))
        pages.placeFixed(layOut(m_pageHeader));
    if (m_columnHeader.band)
        pages.placeFixed(layOut(m_columnHeader));
    // The data area ends above the column footer and, when this page prints one, the page footer.
    pages.setAreaBottom(pages.content().bottom() - footersHeight(pageFooterHere()));
    for (size_t level = 0; level < m_open.size(); ++level) {
        const PreparedBand& header = m_groups[level].header;
        // Only groups whose header is already placed and that ask to repeat it; a group opening on
        // this page places its own header.
        if (m_open[level].headerPlaced && header.band->repeatOnEveryPage)
            pages.placeFixed(layOut(header));
    }
}

void Run::footPage(PageBuilder& pages) {
    if (m_columnFooter.band)
        pages.placeAt(layOut(m_columnFooter), pages.areaBottom());
    if (pageFooterHere())
        pages.placeAt(layOut(m_pageFooter), pages.content().bottom() - m_pageFooter.band->height);
}

// The data area of a page after this one: under its page and column headers and the group
// headers it repeats, above its footers.
double Run::freshRoom() {
    double headers = 0;
    if (m_pageHeader.band)
        headers += heightOf(m_pageHeader);
    if (m_columnHeader.band)
        headers += heightOf(m_columnHeader);
    for (size_t level = 0; level < m_open.size(); ++level) {
        const PreparedBand& header = m_groups[level].header;
        if (m_open[level].headerPlaced && header.band->repeatOnEveryPage)
            headers += heightOf(header);
    }
    // Always counts the page footer when the template has one: the pages still to come are never
    // the first, and only the first may omit it.
    return m_pages.content().height() - headers - footersHeight(bool(m_pageFooter.band));
}

} // namespace

ReportEngine::ReportEngine(std::shared_ptr<const ReportTemplate> report, const ReportData& data)
    : m_report(std::move(report)), m_data(data), m_runTime(Clock::now()) {}

// Each run builds a fresh Run, so no layout state carries over between runs; every run uses the
// time taken when the engine was built.
RenderedReport ReportEngine::run() const {
    return Run(m_report, m_data, m_runTime, onProgress).run();
}
