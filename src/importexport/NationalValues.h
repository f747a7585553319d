#pragma once

#include "GridTable.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

// The conversions from a row of the national database file to a member's columns, the
// same in the import and the update unless told otherwise. Nothing here throws on a cell:
// what cannot be understood is given back as a note, and the column gets no value.
namespace NationalValues {

// The key by which a fiscal code is matched on both sides, the file and the register:
// without surrounding blanks, in upper case. The import also stores it so.
QString codeKey(QStringView code);

// Whether a fiscal-code cell, without surrounding blanks, has the shape of a code: 16
// letters and digits (a person) or 11 digits (a body).
bool looksLikeFiscalCode(QStringView text);

// What a cell says: a value, none (an empty cell), or text that is not understood.
template <typename T> struct CellReading {
    std::optional<T> value;
    bool understood = true;
};

// A date cell without surrounding blanks: "YYYY-MM-DD", or "dd/MM/yyyy" as the grid writes
// spreadsheet dates, each optionally followed by a time of day ("1985-12-10 00:00:00", as
// spreadsheets export date cells). Empty text is no date; other text, or a day the
// calendar lacks, is not understood.
CellReading<QDate> dateText(QStringView text);

// "Sì", "si", "SÌ", "no", "NO"... (without regard to case, without surrounding blanks) give
// "SI" or "NO"; empty text gives no value; other text is not understood.
CellReading<QString> payingText(QStringView text);

// The sex the fiscal code tells (characters 10-11 below 41: "M", else "F"), reading the
// letters of a homocode variant as the digits they replace; nullopt when those two
// characters make no number.
std::optional<QString> sexOfCode(QStringView code);

// The postcode without surrounding blanks; all digits and fewer than five are the number a
// spreadsheet showed without its leading zeros, which are put back.
QString postcodeText(QStringView text);

// The school grade the update gives a member whose grade is now currentGrade.
QString schoolGrade(const QString& currentGrade, QStringView qualification);

// "surname name" of a row, as the lists of written members show it.
QString memberName(const GridTable& grid, int row);

// A value of the file that could not be understood: the column it was meant for is left
// empty (import) or as it is (update).
struct NotUnderstood {
    QString column; // the member's column (COGN, NDATA...)
    QString reason; // Italian, naming the text
};

// A member's columns made from one row of the file.
struct MemberValues {
    QVariantMap params; // the statement's parameters, but ID and MODDATA2
    std::vector<NotUnderstood> notUnderstood;
};

// The values of the import's INSERT.
MemberValues importValues(const GridTable& grid, int row);
// The values of the update's UPDATE; a null value keeps the member's present one.
MemberValues updateValues(const GridTable& grid, int row, const QString& currentGrade);

// The Italian name of a member's column, as the lists of problems name it.
QString columnTitle(const QString& column);

} // namespace NationalValues
