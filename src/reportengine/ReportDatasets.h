#pragma once

#include "ReportData.h"

#include <QString>
#include <QStringList>

class DataModule;
class Dataset;
struct ReportTemplate;

// The report datasets: the data module's datasets published under the names templates use.
// A report reads them as they stand (query, filter, order); they are never closed by it.
class ReportDatasets {
public:
    explicit ReportDatasets(DataModule& dm);

    const ReportData& data() const { return m_data; }
    // Opens on its base query every dataset the template uses that is still closed (the
    // mail archive and the votes open only with their tabs).
    void openFor(const ReportTemplate& report);
    // The fields a template may use from a dataset: its columns, read from the database
    // when the dataset is closed.
    QStringList fieldsOf(const QString& name) const;

    struct Published {
        const char* name;
        Dataset DataModule::*dataset;
    };
    // fISC ... fPOLLVOTI
    static const Published kPublished[9];

private:
    DataModule& m_dm;
    ReportData m_data;
};
