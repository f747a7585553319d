/*
 * Matches members and file rows by fiscal code through two CodeIndex hashes, one per side, each
 * built once before the loop. Each direction walks its own side in order and looks the comparable
 * code up in the other side's index. It records a ComparisonRow with the texts, the outcome and
 * the repeat flags from both indexes, while count keeps the result's counters. ComparisonResult
 * then serves these rows as a table whose header row comes from comparisonLayout.
 */
#include "FiscalCodeComparison.h"

#include "data/Dataset.h"

#include <QHash>

namespace {

QString fullName(const QVariant& surname, const QVariant& name) {
    const QString s = surname.toString();
    const QString n = name.toString();
    // Either part missing gives "NA": "ROSSI" with an empty name gives "NA", not "ROSSI ".
    if (s.isEmpty() || n.isEmpty())
        return QStringLiteral("NA");
    return s + u' ' + n;
}

// The form in which codes are compared: without blanks at both ends, in upper case.
QString comparable(QStringView code) {
    // For example, " ab12c " becomes "AB12C".
    return code.trimmed().toString().toUpper();
}

// Where each comparable code occurs first, and how many times; empty codes are left out,
// so they never match.
class CodeIndex {
public:
    struct Entry {
        int first;
        int count;
    };

    explicit CodeIndex(qsizetype size) { m_entries.reserve(size); }

    void add(const QString& code, int at) {
        // Empty codes are never indexed, so find never matches an empty code and an empty code is
        // never marked as repeated.
        if (code.isEmpty())
            return;
        const auto it = m_entries.find(code);
        // Only the first position is kept and later ones raise the count, so a code in rows 3 and
        // 7 gives {3, 2}.
        if (it == m_entries.end())
            m_entries.insert(code, {at, 1});
        else
            ++it->count;
    }
    const Entry* find(const QString& code) const {
        const auto it = m_entries.constFind(code);
        return it == m_entries.cend() ? nullptr : &*it;
    }
    bool repeats(const QString& code) const {
        const Entry* entry = find(code);
        return entry && entry->count > 1;
    }

private:
    QHash<QString, Entry> m_entries;
};

// Data rows by the comparable code in column.
CodeIndex fileIndex(const GridTable& grid, int column) {
    CodeIndex index(grid.dataRowCount());
    // Row 0 is the header, so data rows are indexed by their grid row, starting from 1.
    for (int row = 1; row < grid.rowCount(); ++row)
        index.add(comparable(grid.cellView(column, row)), row);
    return index;
}

// Positions in the list by the members' comparable codes.
CodeIndex memberIndex(const std::vector<ListedMember>& members) {
    CodeIndex index(qsizetype(members.size()));
    // Members are indexed by their 0-based position in the list.
    for (size_t m = 0; m < members.size(); ++m)
        index.add(comparable(members[m].code), int(m));
    return index;
}

int repeatedIn(const QString& code, const CodeIndex& members, const CodeIndex& file) {
    // The flags combine: a code found twice in the list and twice in the file gives 1 | 2 = 3,
    // which is "DATABASE E FILE".
    return (members.repeats(code) ? RepeatedInDatabase : NotRepeated) |
           (file.repeats(code) ? RepeatedInFile : NotRepeated);
}

void count(ComparisonResult& result, const ComparisonRow& row) {
    (row.found ? result.found : result.notFound) += 1;
    // repeated counts each row that has any flag, once.
    result.repeated += row.repeated != NotRepeated;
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

const std::array<ComparisonColumn, kComparisonColumns>& comparisonLayout(ComparisonKind kind) {
    // Built once, on the first call, and returned by reference.
    static const std::array<ComparisonColumn, kComparisonColumns> databaseWithFile{{
        {QStringLiteral("N°"), 50},
        {QStringLiteral("Cognome e nome nel database"), 250},
        {QStringLiteral("C.F. nel database"), 150},
        {QStringLiteral("C.F. in XLS"), 150},
        {QStringLiteral("Risultato"), 100},
        {QStringLiteral("Ripetuto"), 120},
    }};
    static const std::array<ComparisonColumn, kComparisonColumns> fileWithDatabase{{
        {QStringLiteral("N°"), 50},
        {QStringLiteral("C.F. in XLS"), 150},
        {QStringLiteral("C.F. nel database"), 150},
        {QStringLiteral("Cognome e nome in XLS"), 250},
        {QStringLiteral("Risultato"), 100},
        {QStringLiteral("Ripetuto"), 120},
    }};
    return kind == ComparisonKind::DatabaseWithFile ? databaseWithFile : fileWithDatabase;
}

QString repeatedText(int repeated) {
    switch (repeated) {
    case RepeatedInDatabase:
        return QStringLiteral("DATABASE");
    case RepeatedInFile:
        return QStringLiteral("FILE");
    case RepeatedInDatabase | RepeatedInFile:
        return QStringLiteral("DATABASE E FILE");
    default:
        return QString();
    }
}

void ComparisonResult::add(ComparisonRow row) {
    m_rows.push_back(std::move(row));
}

QString ComparisonResult::cell(int column, int row) const {
    if (column < 0 || column >= columnCount())
        return QString();
    if (row == 0)
        return comparisonLayout(m_kind)[size_t(column)].title;
    // Past the stored rows comes the empty last row: with 3 rows, row 4 is empty.
    if (row < 1 || row > int(m_rows.size()))
        return QString(); // the empty last row
    const ComparisonRow& r = m_rows[size_t(row - 1)];
    if (column == kOutcomeColumn)
        return r.found ? kFoundText : kNotFoundText;
    if (column == kRepeatedColumn)
        return repeatedText(r.repeated);
    return r.cells[size_t(column)];
}

void ComparisonResult::keepOnly(bool foundRows) {
    // The counters are not touched, so they still describe the whole comparison.
    std::erase_if(m_rows, [foundRows](const ComparisonRow& r) { return r.found != foundRows; });
}

ComparisonResult compareDatabaseWithFile(const std::vector<ListedMember>& members,
                                         const GridTable& grid, int column) {
    const CodeIndex file = fileIndex(grid, column);
    const CodeIndex listed = memberIndex(members);
    ComparisonResult result(ComparisonKind::DatabaseWithFile);
    int number = 0;
    for (const ListedMember& member : members) {
        // Matching uses the comparable form, but the row shows the member's code as stored.
        const QString code = comparable(member.code);
        const CodeIndex::Entry* match = file.find(code);
        ComparisonRow row{
            {QString::number(++number), member.fullName, member.code,
             match ? grid.cellView(column, match->first).trimmed().toString() : QString()},
            match != nullptr,
            repeatedIn(code, listed, file)};
        count(result, row);
        result.add(std::move(row));
    }
    // compared counts every listed member, empty codes included.
    result.compared = int(members.size());
    return result;
}

ComparisonResult compareFileWithDatabase(const std::vector<ListedMember>& members,
                                         const GridTable& grid, int column) {
    const CodeIndex file = fileIndex(grid, column);
    const CodeIndex listed = memberIndex(members);
    ComparisonResult result(ComparisonKind::FileWithDatabase);
    for (int r = 1; r < grid.rowCount(); ++r) {
        // The row's number is its grid row, so it keeps that number after keepOnly removes others;
        // a row with an empty cell still gets a row, marked not found.
        const QStringView cell = grid.cellView(column, r).trimmed();
        const QString code = comparable(cell);
        const CodeIndex::Entry* match = listed.find(code);
        ComparisonRow row{{QString::number(r), cell.toString(),
                           match ? members[size_t(match->first)].code.trimmed() : QString(),
                           grid.cell(2, r)},
                          match != nullptr,
                          repeatedIn(code, listed, file)};
        count(result, row);
        result.add(std::move(row));
    }
    result.compared = grid.dataRowCount();
    return result;
}
