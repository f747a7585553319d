/*
 * Builds and opens the datasets a report reads. The members keep the data module's own dataset.
 * Each other published name gets a dataset of its own on the same connection and table, reopened
 * for each run on the data module's base statement cut to the published columns. openFor opens
 * what a template names and moves each copy to the row its tab shows. Opening the answers also
 * totals the votes of each poll for the calculated share P. fieldsOf takes field names from an
 * open dataset or from an empty query.
 */
#include "ReportDatasets.h"

#include "ReportTemplate.h"
#include "data/DataModule.h"

#include <QLocale>
#include <QSqlRecord>

namespace {

struct Published {
    const char* name;
    Dataset DataModule::*shown; // the data module's dataset, which a tab shows
    // The columns the report reads; the mail archive's attachment bytes print as nothing.
    const char* columns;
};

// ISC is listed so that names() offers it, but the constructor gives the report the data module's
// own dataset instead of a copy.
const Published kPublished[] = {{"ISC", &DataModule::ISC, "*"},
                                {"SCU", &DataModule::SCU, "*"},
                                {"CLA", &DataModule::CLA, "*"},
                                {"MSG", &DataModule::MSG, "ID, DATA, OGG, MSG, FILENAME, EMAIL"},
                                {"POLL", &DataModule::POLL, "*"},
                                {"POLLRIS", &DataModule::POLLRIS, "*"},
                                {"POLLUSER", &DataModule::POLLUSER, "*"},
                                {"POLLLOG", &DataModule::POLLLOG, "*"},
                                {"POLLVOTI", &DataModule::POLLVOTI, "*"}};

// The data module's base statement of the dataset, on the columns a report reads.
QString reportSql(const Published& p, const Dataset& shown, bool noRows) {
    // Every "SELECT * " in the base statement becomes "SELECT <columns> ", with "FIRST 0 " first
    // when noRows wants the column names only. A base statement without that exact text stays as
    // it is.
    QString sql = DataModule::baseSql(shown);
    sql.replace(
        QStringLiteral("SELECT * "),
        QStringLiteral("SELECT %1%2 ")
            .arg(noRows ? QStringLiteral("FIRST 0 ") : QString(), QLatin1String(p.columns)));
    return sql;
}

// The row of copy with the key of the row that shown shows.
void showSameRow(const Dataset& shown, Dataset& copy) {
    if (!shown.isActive() || shown.currentPosition() < 0)
        return;
    QStringList columns;
    QVariantList values;
    // Collects the current row's value of each key column. A key index below zero returns without
    // locating, so a partial key never moves copy.
    for (int index : shown.keyIndexes()) {
        if (index < 0)
            return;
        columns << shown.fields()[index].name;
        values << shown.value(index);
    }
    if (!columns.isEmpty())
        copy.locate(columns, values);
}

} // namespace

struct ReportDatasets::Own {
    const Published* published;
    std::unique_ptr<Dataset> dataset;
};

ReportDatasets::ReportDatasets(DataModule& dm) : m_dm(dm) {
    for (const Published& p : kPublished) {
        const QString name = QLatin1String(p.name);
        if (name == QLatin1String("ISC")) {
            m_data.add(name, dm.ISC);
            continue;
        }
        const Dataset& shown = dm.*p.shown;
        auto own =
            std::make_unique<Own>(Own{&p, std::make_unique<Dataset>(dm.Conn, name, shown.table())});
        m_data.add(name, *own->dataset);
        m_own.push_back(std::move(own));
    }
    // The share of an answer in the votes of its poll, as the results tab shows it.
    Dataset& answers = *ownOf(QStringLiteral("POLLRIS"))->dataset;
    // P is computed for each row when read: the row's VOTI over m_pollVotes for its ID_POLL, as a
    // percentage with two decimals in Italian form. For example, 3 votes of 12 give "25,00". A
    // poll whose total is not positive gives an empty string.
    answers.addCalculatedField(
        QStringLiteral("P"), QMetaType::fromType<QString>(), [this](const Dataset& ds, RowId row) {
            const double total = m_pollVotes.value(
                ds.rowValue(row, ds.fieldIndex(QStringLiteral("ID_POLL"))).toLongLong());
            if (total <= 0)
                return QVariant(QString());
            const double votes = ds.rowValue(row, ds.fieldIndex(QStringLiteral("VOTI"))).toDouble();
            return QVariant(
                QLocale(QLocale::Italian, QLocale::Italy).toString(votes / total * 100.0, 'f', 2));
        });
}

ReportDatasets::~ReportDatasets() = default;

const QStringList& ReportDatasets::names() {
    static const QStringList names = [] {
        QStringList list;
        for (const Published& p : kPublished)
            list << QLatin1String(p.name);
        return list;
    }();
    return names;
}

const ReportDatasets::Own* ReportDatasets::ownOf(const QString& name) const {
    for (const auto& own : m_own) {
        if (name == QLatin1String(own->published->name))
            return own.get();
    }
    return nullptr;
}

void ReportDatasets::openFor(const ReportTemplate& report) {
    for (const QString& name : report.datasetNames()) {
        if (name == QLatin1String("ISC")) {
            if (!m_dm.ISC.isActive())
                m_dm.openBase(m_dm.ISC);
        } else if (const Own* own = ownOf(name)) {
            open(*own);
        }
    }
}

void ReportDatasets::open(const Own& own) {
    const Dataset& shown = m_dm.*own.published->shown;
    Dataset& copy = *own.dataset;
    // Reopened on every call, so each run reads the whole table. The vote totals are recomputed
    // after the answers reopen, because P reads them.
    copy.open(reportSql(*own.published, shown, false));
    if (copy.name() == QLatin1String("POLLRIS"))
        computePollVotes();
    showSameRow(shown, copy);
}

void ReportDatasets::computePollVotes() {
    const Dataset& answers = *ownOf(QStringLiteral("POLLRIS"))->dataset;
    const int poll = answers.fieldIndex(QStringLiteral("ID_POLL"));
    const int votes = answers.fieldIndex(QStringLiteral("VOTI"));
    m_pollVotes.clear();
    // Sums VOTI over every row from row 0, keyed by ID_POLL; a poll with no rows gets no entry and
    // so reads 0.
    for (RowId row : answers.rowIdsFrom(0))
        m_pollVotes[answers.rowValue(row, poll).toLongLong()] +=
            answers.rowValue(row, votes).toDouble();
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
    const Own* own = ownOf(name);
    // A dataset that is not open answers from an empty query: the published columns for an own
    // dataset, every column of its table otherwise. P is appended by name because it is calculated
    // and no query returns it.
    const QString sql = own ? reportSql(*own->published, m_dm.*own->published->shown, true)
                            : QStringLiteral("SELECT FIRST 0 * FROM %1").arg(dataset->table());
    const SqlResult empty = m_dm.Conn.select(sql);
    for (int i = 0; i < empty.record.count(); ++i)
        fields << empty.record.fieldName(i);
    if (name == QLatin1String("POLLRIS"))
        fields << QStringLiteral("P");
    return fields;
}
