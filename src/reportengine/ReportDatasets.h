#pragma once

#include "ReportData.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DataModule;
class Dataset;
struct ReportTemplate;

// The report datasets: the data a template may use, under the names templates give it. The
// members ("ISC") are the working set of the members table as it stands (its query, search
// and order). Every other dataset is the report's own, opened afresh on its whole table for
// each run, so that no tab's state (the poll it shows, a search) decides what a report
// prints; a field of one outside a data band reads the row its tab shows. A report never
// moves, filters or closes the data module's datasets.
class ReportDatasets {
public:
    explicit ReportDatasets(DataModule& dm);
    ~ReportDatasets();

    const ReportData& data() const { return m_data; }
    // Opens what the template uses: the report's own datasets afresh, the members on their
    // base query when the members table has not opened them (zelvano-admin report).
    void openFor(const ReportTemplate& report);
    // The fields a template may use from a dataset, read from the database when the dataset
    // is not open.
    QStringList fieldsOf(const QString& name) const;

    // ISC, SCU, CLA, MSG, POLL, POLLRIS, POLLUSER, POLLLOG, POLLVOTI
    static const QStringList& names();

private:
    struct Own;
    const Own* ownOf(const QString& name) const;
    void open(const Own& own);
    void computePollVotes();

    DataModule& m_dm;
    std::vector<std::unique_ptr<Own>> m_own;
    ReportData m_data;
    QHash<qint64, double> m_pollVotes; // votes of each poll, for the share P
};
