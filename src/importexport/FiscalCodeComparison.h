#pragma once

#include "GridTable.h"
#include "TextTable.h"

#include <QString>
#include <array>
#include <vector>

class Dataset;

// The reconciliation of the members list with a file loaded in the import grid, by fiscal
// code. Both directions compare codes without blanks at both ends and without regard to
// letter case; a code that is empty after that never matches. Both look codes up in hash
// indexes built once, so a list and a file of 100,000 rows each compare in a blink.

// A member of the list as the comparison sees it: the fiscal code as stored (NULL as
// empty) and "surname name", or "NA" when either is missing.
struct ListedMember {
    QString code;
    QString fullName;
};

// The members as the members list shows them now (filter and order).
std::vector<ListedMember> listedMembers(const Dataset& members);

enum class ComparisonKind { DatabaseWithFile, FileWithDatabase };

struct ComparisonColumn {
    QString title;
    int width; // pixels
};

constexpr int kComparisonColumns = 6;
const std::array<ComparisonColumn, kComparisonColumns>& comparisonLayout(ComparisonKind kind);

inline const QString kFoundText = QStringLiteral("TROVATO");
inline const QString kNotFoundText = QStringLiteral("NON TROVATO");
constexpr int kOutcomeColumn = 4;
constexpr int kRepeatedColumn = 5;

// Where the compared code occurs more than once (listed members, file rows, or both).
enum Repeated { NotRepeated = 0, RepeatedInDatabase = 1, RepeatedInFile = 2 };

// The text of column 5: "DATABASE", "FILE", "DATABASE E FILE", or empty.
QString repeatedText(int repeated);

// One compared item: the texts of columns 0-3, whether it was found (column 4) and where its
// code is repeated (column 5).
struct ComparisonRow {
    std::array<QString, 4> cells;
    bool found = false;
    int repeated = NotRepeated;
};

// The result table: a header row, one row per compared item, and one empty row at the end,
// as the screen shows it and the workbook gets it.
class ComparisonResult : public TextTable {
public:
    explicit ComparisonResult(ComparisonKind kind = ComparisonKind::DatabaseWithFile)
        : m_kind(kind) {}

    ComparisonKind kind() const { return m_kind; }
    const std::vector<ComparisonRow>& rows() const { return m_rows; }
    void add(ComparisonRow row);

    int columnCount() const override { return kComparisonColumns; }
    int rowCount() const override { return int(m_rows.size()) + 2; }
    QString cell(int column, int row) const override;

    // The counters: items compared, found, not found, and those whose code is repeated.
    // Keeping rows leaves them as they were.
    int compared = 0;
    int found = 0;
    int notFound = 0;
    int repeated = 0;

    // Removes the rows whose outcome is not the one kept.
    void keepOnly(bool foundRows);

private:
    ComparisonKind m_kind;
    std::vector<ComparisonRow> m_rows;
};

// Each member, numbered from 1, looked for among the data rows' cells in column; the first
// matching cell, without blanks at both ends, goes with it.
ComparisonResult compareDatabaseWithFile(const std::vector<ListedMember>& members,
                                         const GridTable& grid, int column);

// Each data row's cell in column, without blanks at both ends, looked for among the
// members' codes; the first matching member's code, without blanks at both ends, and column 2
// of the row go with it.
ComparisonResult compareFileWithDatabase(const std::vector<ListedMember>& members,
                                         const GridTable& grid, int column);
