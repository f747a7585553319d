/*
 * Rebuilds a table of the data a report printed from its rendered pages. Collector first maps
 * every object of the master and detail data bands to its band kind. It gives each data-printing
 * text a column, ordered by left edge, with a header taken from a literal caption above it or made
 * from its field names. It then walks the primitives in page order and collects the texts of each
 * band instance into a row of values. A master instance is held until its details arrive, so each
 * detail row starts with its master's values, and a master without details still gets a row padded
 * with empty detail cells.
 */
#include "DataRows.h"

#include "ReportExpression.h"

#include <QHash>
#include <algorithm>

namespace {

constexpr double kEdge = 0.01; // mm

// Used to accept a text as a caption only when none of its segments evaluates anything.
bool isLiteral(const QString& text) {
    const std::vector<TextSegment> segments = parseReportText(text);
    return std::all_of(segments.begin(), segments.end(),
                       [](const TextSegment& s) { return s.kind == TextSegment::Kind::Literal; });
}

// A text that prints data: it holds an expression other than the page numbers.
bool holdsData(const ReportObject& o) {
    if (o.kind != ReportObject::Kind::Text)
        return false;
    for (const TextSegment& s : parseReportText(o.text)) {
        // Page-number segments are ignored, so a text such as a page counter is not a column.
        if (s.kind != TextSegment::Kind::Literal && s.kind != TextSegment::Kind::Page &&
            s.kind != TextSegment::Kind::TotalPages)
            return true;
    }
    return false;
}

// The names of the fields a text prints: the column's header when no caption stands above it.
QString fieldNames(const ReportObject& o) {
    // The array is indexed by the aggregate's enum value, so its order must follow
    // TextSegment::Function.
    static const char* const functions[] = {"SUM", "COUNT", "AVG", "MIN", "MAX", "PERCENT"};
    QStringList names;
    for (const TextSegment& s : parseReportText(o.text)) {
        // A segment without a field name falls back to its dataset name.
        const QString field = s.field.isEmpty() ? s.dataset : s.field;
        if (s.kind == TextSegment::Kind::Field)
            names << field;
        else if (s.kind == TextSegment::Kind::Aggregate)
            names << QStringLiteral("%1(%2)").arg(QLatin1String(functions[int(s.function)]), field);
        else if (s.kind == TextSegment::Kind::Line)
            names << QStringLiteral("N.");
        else if (s.kind == TextSegment::Kind::Date)
            names << QStringLiteral("Data");
        else if (s.kind == TextSegment::Kind::Time)
            names << QStringLiteral("Ora");
    }
    // Several fields in one text give a single header, with the names separated by spaces.
    return names.join(u' ');
}

// The caption of the column that starts at a data text's left edge.
QString headerOf(const ReportTemplate& t, const ReportObject& data, BandKind kind) {
    std::vector<const ReportBand*> above;
    above.push_back(t.band(BandKind::ColumnHeader));
    const auto groups = t.bandsOf(BandKind::GroupHeader);
    // Captions are searched in order: the column header, then the group headers in reverse of the
    // order bandsOf returns, then, for detail texts, the master band. The first match wins.
    above.insert(above.end(), groups.rbegin(), groups.rend());
    if (kind == BandKind::DetailData)
        above.push_back(t.band(BandKind::MasterData));
    // The data's left edge, nudged 0.01 mm to the right, must fall inside the caption's span. A
    // caption that starts exactly there matches; one that ends exactly there does not.
    const double left = data.geometry.left() + kEdge;
    for (const ReportBand* band : above) {
        if (!band)
            continue;
        for (const ReportObject& o : band->objects) {
            if (o.kind == ReportObject::Kind::Text && !o.text.trimmed().isEmpty() &&
                o.geometry.left() <= left && left < o.geometry.right() && isLiteral(o.text))
                return o.text.trimmed();
        }
    }
    return fieldNames(data);
}

class Collector {
public:
    explicit Collector(const ReportTemplate& t) {
        // Master columns enter the header before detail columns, matching the master-then-details
        // layout that emitRow builds.
        addBand(t, t.band(BandKind::MasterData), m_masterColumns);
        addBand(t, t.band(BandKind::DetailData), m_detailColumns);
        m_hasDetails = t.band(BandKind::DetailData) != nullptr;
    }

    DataTable collect(const RenderedReport& report) {
        for (const RenderedPage& page : report.pages) {
            for (const Primitive& p : page.items)
                take(p);
        }
        finishInstance();
        // A last master that never received details still yields a row, padded with empty detail
        // cells.
        if (m_masterPending)
            emitRow(QStringList(int(m_detailColumns), QString()));
        return std::move(m_table);
    }

private:
    void addBand(const ReportTemplate& t, const ReportBand* band, int& columns) {
        columns = 0;
        if (!band)
            return;
        std::vector<const ReportObject*> data;
        for (const ReportObject& o : band->objects) {
            // Every object of the band is recorded, not only data texts, so any primitive from it
            // reveals its band kind.
            m_kinds.insert(&o, band->kind);
            if (holdsData(o))
                data.push_back(&o);
        }
        std::stable_sort(data.begin(), data.end(),
                         [](const ReportObject* a, const ReportObject* b) {
                             return a->geometry.left() < b->geometry.left();
                         });
        for (const ReportObject* o : data) {
            // Column numbers restart at 0 for each band; they index m_values for that band's
            // instances.
            m_columns.insert(o, columns++);
            m_table.header << headerOf(t, *o, band->kind);
        }
    }

    void take(const Primitive& p) {
        // A primitive from another band instance closes the open one; m_instance of -1 means none
        // is open.
        if (p.band != m_instance) {
            finishInstance();
            m_instance = p.band;
            // Objects outside the master and detail bands default to ReportTitle, which
            // finishInstance ignores.
            m_kind = m_kinds.value(p.source, BandKind::ReportTitle);
            const bool detail = m_kind == BandKind::DetailData;
            m_values = QStringList(detail ? m_detailColumns : m_masterColumns, QString());
        }
        const auto column = m_columns.constFind(p.source);
        if (p.kind == Primitive::Kind::Text && column != m_columns.constEnd())
            m_values[*column] += p.text; // a text divided by a page break comes in pieces
    }

    void finishInstance() {
        if (m_instance < 0)
            return;
        if (m_kind == BandKind::MasterData) {
            // A pending master that got no details receives its own padded row before the new
            // master replaces it.
            if (m_masterPending)
                emitRow(QStringList(m_detailColumns, QString()));
            m_master = m_values;
            // Without a detail band, each master instance becomes a complete row at once.
            m_masterPending = m_hasDetails;
            if (!m_hasDetails)
                m_table.rows << m_master;
        } else if (m_kind == BandKind::DetailData) {
            emitRow(m_values);
            // Further detail rows of the same master repeat its values; the master only needs to
            // be marked as no longer waiting.
            m_masterPending = false;
        }
        m_instance = -1;
    }

    void emitRow(const QStringList& details) { m_table.rows << m_master + details; }

    QHash<const ReportObject*, BandKind> m_kinds;
    QHash<const ReportObject*, int> m_columns;
    int m_masterColumns = 0;
    int m_detailColumns = 0;
    bool m_hasDetails = false;
    DataTable m_table;
    int m_instance = -1;
    BandKind m_kind = BandKind::ReportTitle;
    QStringList m_values;
    QStringList m_master;
    bool m_masterPending = false;
};

} // namespace

DataTable dataRows(const RenderedReport& report) {
    // A new Collector is built for each call, because collect moves its table out.
    return Collector(*report.report).collect(report);
}
