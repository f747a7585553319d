#pragma once

#include "data/Dataset.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The fixed statements and matching rules of the members table: the options, the reset,
// the filter menu, the school-grade filter, the date-of-change filter, the search box and
// the selection statement. The statements run as written (with their operator precedence).
namespace MemberFilters {

inline const QString kAllMembers = QStringLiteral("SELECT * FROM ISC ORDER BY COGN, NOME");

// The three options TUTTI / ISCRITTI / ATA (index 0..2), as the options run them and as
// the reset button runs them (the two differ for ISCRITTI and ATA).
QString optionStatement(int option);
QString resetStatement(int option);

// One item of the filter menu.
struct MenuItem {
    int tag;           // 1-based, in menu order
    QString submenu;   // empty for a top-level item
    QString caption;
    QString statement; // empty for "9. SELEZIONATI"
    int list = 0;      // 1..8 for the items of "7. MAILING LIST"
};
const QVector<MenuItem>& menuItems();
constexpr int kSelectedTag = 28;        // "9. SELEZIONATI"
constexpr int kEnrolledByDateTag = 30;  // "11. ISCRITTI entro la data selezionata"

// The school-grade filter: the code built from the four boxes ("1030" for INFANZIA and
// SEC. I GRADO), and the GRADO values it accepts.
inline const QString kGradeStatement = QStringLiteral(
    "SELECT * FROM ISC WHERE (STATO<>'X' OR STATO IS NULL) AND (CODMAT<>'ATA' OR CODMAT IS "
    "NULL) ORDER BY COGN, NOME");
QString gradeCode(bool infanzia, bool primaria, bool secondaria1, bool secondaria2);
QStringList acceptedGrades(const QString& code);

// The date-of-change filter: "Uguale" (0), "Prima" (1), "Dopo" (2); parameter DATA.
QString changeDateStatement(int button);

// The search box. Entries 0..9 are the fixed fields; entries from 10 on are the described
// lists, whose columns the caller maps (L1..L8).
QStringList fixedSearchCaptions();
// The row predicate of a search of text in the entry's column; listColumn is the column
// of a list entry (ignored for the fixed entries). A NULL value never matches.
Dataset::RowPredicate searchPredicate(const Dataset& members, int entry, const QString& text,
                                      const QString& listColumn = {});

// The statements that narrow the members to the given IDs, in surname, name order.
// Firebird takes at most 1,500 values in an IN list: larger sets are split into several
// lists joined by OR. Returns an empty text when the statement would grow too long for
// the server; the caller then keeps the rows client-side.
QString selectionStatement(const QVector<int>& ids);

} // namespace MemberFilters
