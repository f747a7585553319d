#include "ReportDatasets.h"

#include "ReportTemplate.h"
#include "data/DataModule.h"

#include <QSqlRecord>

const ReportDatasets::Published ReportDatasets::kPublished[9] = {
    {"ISC", &DataModule::ISC},           {"SCU", &DataModule::SCU},
    {"CLA", &DataModule::CLA},           {"MSG", &DataModule::MSG},
    {"POLL", &DataModule::POLL},         {"POLLRIS", &DataModule::POLLRIS},
    {"POLLUSER", &DataModule::POLLUSER}, {"POLLLOG", &DataModule::POLLLOG},
    {"POLLVOTI", &DataModule::POLLVOTI}};

ReportDatasets::ReportDatasets(DataModule& dm) : m_dm(dm) {
    for (const Published& p : kPublished)
        m_data.add(QLatin1String(p.name), dm.*p.dataset);
}

void ReportDatasets::openFor(const ReportTemplate& report) {
    for (const QString& name : report.datasetNames()) {
        for (const Published& p : kPublished) {
            Dataset& dataset = m_dm.*p.dataset;
            if (name == QLatin1String(p.name) && !dataset.isActive())
                m_dm.openBase(dataset);
        }
    }
}

QStringList ReportDatasets::fieldsOf(const QString& name) const {
    const Dataset* dataset = m_data.find(name);
    if (!dataset)
        return {};
    QStringList fields;
    if (dataset->isActive()) {
        for (const DatasetField& f : dataset->fields())
            fields << f.name;
        return fields;
    }
    const SqlResult empty =
        m_dm.Conn.select(QStringLiteral("SELECT FIRST 0 * FROM %1").arg(dataset->table()));
    for (int i = 0; i < empty.record.count(); ++i)
        fields << empty.record.fieldName(i);
    return fields;
}
