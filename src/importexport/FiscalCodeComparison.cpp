#include "FiscalCodeComparison.h"

#include "data/Dataset.h"

#include <QHash>
#include <QSet>

namespace {

QString fullName(const QVariant& surname, const QVariant& name) {
    const QString s = surname.toString();
    const QString n = name.toString();
    if (s.isEmpty() || n.isEmpty())
        return QStringLiteral("NA");
    return s + u' ' + n;
}

// The trimmed cells of column in the data rows.
QSet<QStringView> codesInColumn(const GridTable& grid, int column) {
    QSet<QStringView> codes;
    codes.reserve(grid.dataRowCount());
    for (int row = 1; row < grid.rowCount(); ++row)
        codes.insert(grid.cellView(column, row).trimmed());
    return codes;
}

// Members by their code as stored; the first member wins.
QHash<QStringView, int> membersByCode(const std::vector<ListedMember>& members) {
    QHash<QStringView, int> index;
    index.reserve(qsizetype(members.size()));
    for (int m = int(members.size()) - 1; m >= 0; --m) // earlier members overwrite later ones
        index.insert(QStringView(members[size_t(m)].code), m);
    return index;
}

} // namespace

std::vector<ListedMember> listedMembers(const Dataset& members) {
    const int code = members.fieldIndex(QStringLiteral("CF"));
    const int surname = members.fieldIndex(QStringLiteral("COGN"));
    const int name = members.fieldIndex(QStringLiteral("NOME"));
    std::vector<ListedMember> list;
    list.reserve(size_t(members.recordCount()));
    for (int p = 0; p < members.recordCount(); ++p)
        list.push_back({members.valueAt(p, code).toString(),
                        fullName(members.valueAt(p, surname), members.valueAt(p, name))});
    return list;
}

const std::array<ComparisonColumn, 5>& comparisonLayout(ComparisonKind kind) {
    static const std::array<ComparisonColumn, 5> databaseWithFile{{
        {QStringLiteral("N°"), 50},
        {QStringLiteral("Cognome e nome nel database"), 250},
        {QStringLiteral("C.F. nel database"), 150},
        {QStringLiteral("C.F. in XLS"), 150},
        {QStringLiteral("Risultato"), 100},
    }};
    static const std::array<ComparisonColumn, 5> fileWithDatabase{{
        {QStringLiteral("N°"), 50},
        {QStringLiteral("C.F. in XLS"), 150},
        {QStringLiteral("C.F. nel database"), 150},
        {QStringLiteral("Cognome e nome in XLS"), 250},
        {QStringLiteral("Risultato"), 100},
    }};
    return kind == ComparisonKind::DatabaseWithFile ? databaseWithFile : fileWithDatabase;
}

void ComparisonResult::add(ComparisonRow row) {
    m_rows.push_back(std::move(row));
}

QString ComparisonResult::cell(int column, int row) const {
    if (column < 0 || column >= columnCount())
        return QString();
    if (row == 0)
        return comparisonLayout(m_kind)[size_t(column)].title;
    if (row < 1 || row > int(m_rows.size()))
        return QString(); // the empty last row
    const ComparisonRow& r = m_rows[size_t(row - 1)];
    if (column < 4)
        return r.cells[size_t(column)];
    return r.found ? kFoundText : kNotFoundText;
}

void ComparisonResult::keepOnly(bool foundRows) {
    std::erase_if(m_rows, [foundRows](const ComparisonRow& r) { return r.found != foundRows; });
}

ComparisonResult compareDatabaseWithFile(const std::vector<ListedMember>& members,
                                         const GridTable& grid, int column) {
    // The matching cell, trimmed, is the member's trimmed code: a set of codes is enough.
    const QSet<QStringView> codes = codesInColumn(grid, column);
    ComparisonResult result(ComparisonKind::DatabaseWithFile);
    int number = 0;
    for (const ListedMember& member : members) {
        const QString code = member.code.trimmed();
        const bool found = codes.contains(code);
        result.add(
            {{QString::number(++number), member.fullName, member.code, found ? code : QString()},
             found});
        result.found += found;
    }
    result.compared = int(members.size());
    result.notFound = result.compared - result.found;
    return result;
}

ComparisonResult compareFileWithDatabase(const std::vector<ListedMember>& members,
                                         const GridTable& grid, int column) {
    const QHash<QStringView, int> index = membersByCode(members);
    ComparisonResult result(ComparisonKind::FileWithDatabase);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const QStringView code = grid.cellView(column, row).trimmed();
        const auto match = index.constFind(code);
        const bool found = match != index.cend();
        result.add({{QString::number(row), code.toString(),
                     found ? members[size_t(*match)].code.trimmed() : QString(), grid.cell(2, row)},
                    found});
        (found ? result.found : result.notFound) += 1;
    }
    result.compared = grid.dataRowCount();
    return result;
}
