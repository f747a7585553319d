#pragma once

#include <QHash>
#include <QString>

class Dataset;

// The datasets a report may use, by the names templates give them ("ISC", "POLLRIS"...).
// The engine reads their rows as they stand and never moves, opens or closes them.
class ReportData {
public:
    void add(const QString& name, const Dataset& dataset) {
        m_datasets.insert(name.toUpper(), &dataset);
    }
    const Dataset* find(const QString& name) const { return m_datasets.value(name.toUpper()); }
    QStringList names() const { return m_datasets.keys(); }

private:
    QHash<QString, const Dataset*> m_datasets;
};
