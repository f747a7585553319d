#pragma once

#include "RenderedReport.h"

#include <QDateTime>
#include <functional>
#include <memory>

class ReportData;

// Lays a template out over the rows its datasets hold into pages of primitives: the title,
// page and column headers and footers on every page, groups with their headers and footers,
// the master rows (in columns for labels) with their details, the summary; texts that grow
// push what is under them, and a band taller than a page goes on over the next pages;
// [Page] and [TotalPages] and page totals are filled in when the pages are known. Reads the
// datasets by position: none of them moves.
class ReportEngine {
public:
    ReportEngine(std::shared_ptr<const ReportTemplate> report, const ReportData& data);

    // The moment [Date] and [Time] show; Clock::now() unless set.
    void setRunTime(const QDateTime& when) { m_runTime = when; }
    // Told of the master rows laid out so far, every few hundred; may throw OperationAborted
    // to stop the run.
    std::function<void(int done, int total)> onProgress;

    // Throws ReportError for a dataset or field the data does not offer, and for a report
    // of more than 50,000 pages.
    RenderedReport run() const;

private:
    std::shared_ptr<const ReportTemplate> m_report;
    const ReportData& m_data;
    QDateTime m_runTime;
};
