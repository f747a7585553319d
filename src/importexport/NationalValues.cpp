/*
 * Turns one row of the national file's grid into the parameters of the member statements. It
 * parses dates, the paying flag and the postcode, and reads the sex from the fiscal code.
 * commonValues fills the columns both operations share; importValues adds the code in key form,
 * and updateValues adds sex, employer and a grade derived from the member's present grade. A cell
 * that cannot be read leaves a null value in params and a NotUnderstood note naming the column and
 * the text, so callers can list problems instead of stopping.
 */
#include "NationalValues.h"

#include "NationalColumns.h"
#include "fiscalcode/FiscalCodeDecoder.h"

#include <QHash>

namespace NationalValues {

namespace {

using namespace NationalColumns;

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads count decimal digits starting at from, so digits("1985-12", 5, 2) gives 12. Any character
// that is not an ASCII digit gives -1, which callers treat as a failed read. The caller must keep
// from + count inside the text.
int digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isAsciiDigit(text[i]))
            return -1;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

bool allDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// "H:MM" or "HH:MM", optionally followed by ":SS" and a fraction of a second (".fff").
bool isTimeOfDay(QStringView text) {
    // The hour is one or two digits before the first colon, and two minute digits must follow it.
    // "7:05" has its colon at 1 and passes; "123:00" has it at 3 and fails.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || colon > 2 || text.size() < colon + 3 || !allDigits(text.first(colon)) ||
        !allDigits(text.sliced(colon + 1, 2)))
        return false;
    QStringView rest = text.sliced(colon + 3);
    if (rest.isEmpty())
        return true;
    if (rest.size() < 3 || rest[0] != u':' || !allDigits(rest.sliced(1, 2)))
        return false;
    rest = rest.sliced(3);
    // A dot must be followed by at least one digit, so "10:00:00." is rejected.
    return rest.isEmpty() || (rest[0] == u'.' && allDigits(rest.sliced(1)));
}

// Typed as QString while empty of value, so the statement parameter keeps its type.
QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}

QVariant orNull(const std::optional<QDate>& date) {
    return date ? QVariant(*date) : QVariant(QMetaType::fromType<QDate>());
}

QVariant orNull(const std::optional<QString>& text) {
    return text ? QVariant(*text) : nullText();
}

QString trimmedCell(const GridTable& grid, int column, int row) {
    return grid.cellView(column, row).trimmed().toString();
}

QString quoted(QStringView text) {
    return u'"' + text.toString() + u'"';
}

// The columns both operations write the same way.
MemberValues commonValues(const GridTable& grid, int row) {
    MemberValues values;
    // Text that cannot be read is noted under the member column's name and gives a null date.
    const auto date = [&](const char* column, int cell) {
        const CellReading<QDate> reading = dateText(grid.cellView(cell, row));
        if (!reading.understood) {
            values.notUnderstood.push_back(
                {QString::fromLatin1(column),
                 QStringLiteral("%1 non è una data (AAAA-MM-GG o GG/MM/AAAA)")
                     .arg(quoted(grid.cellView(cell, row).trimmed()))});
        }
        return orNull(reading.value);
    };
    const CellReading<QString> paying = payingText(grid.cellView(Paying, row));
    if (!paying.understood) {
        values.notUnderstood.push_back(
            {QStringLiteral("PAGANTE"),
             QStringLiteral("%1 non è Sì o No").arg(quoted(grid.cellView(Paying, row).trimmed()))});
    }
    // The blank between street and house number is trimmed away afterwards when the number is
    // empty.
    const QString street = grid.cell(Street, row) + u' ' + grid.cell(HouseNumber, row);
    values.params = {
        {"COGN", grid.cell(Surname, row).toUpper()},
        {"NOME", grid.cell(FirstName, row).toUpper()},
        {"NDATA", date("NDATA", BirthDate)},
        {"ISCDATA", date("ISCDATA", EnrolmentDate)},
        {"NUM", grid.cell(EnrolmentNumber, row)},
        {"UFF", grid.cell(Office, row)},
        {"MAT", grid.cell(Subject, row)},
        {"QUALIFICA", grid.cell(Qualification, row)},
        {"PAGANTE", orNull(paying.value)},
        {"RCOM", trimmedCell(grid, Town, row).toUpper()},
        {"RPROV", trimmedCell(grid, Province, row)},
        {"IND", street.trimmed()},
        {"CAP", postcodeText(grid.cellView(Postcode, row))},
        {"TEL", trimmedCell(grid, Telephone, row)},
        {"CELL", trimmedCell(grid, Mobile, row)},
        {"EMAIL", trimmedCell(grid, Email, row)},
    };
    return values;
}

} // namespace

// Trimming comes before upper-casing, so " ab12 " and "AB12" give the same key.
QString codeKey(QStringView code) {
    return code.trimmed().toString().toUpper();
}

bool looksLikeFiscalCode(QStringView text) {
    const QStringView code = text.trimmed();
    const auto asciiLetterOrDigit = [](QChar c) {
        return isAsciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    // Any other length, or a character outside the ASCII letters and digits, is rejected. No check
    // character is computed.
    if (code.size() == 16)
        return std::all_of(code.begin(), code.end(), asciiLetterOrDigit);
    if (code.size() == 11)
        return allDigits(code);
    return false;
}

CellReading<QDate> dateText(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Shorter text can hold neither ten-character form, and this check keeps the fixed-position
    // reads below in range.
    if (t.size() < 10)
        return {std::nullopt, false};
    // Past ten characters, a 'T' or a blank must separate the date from a time of day. "1985-12-10
    // 00:00:00" passes with the time "00:00:00".
    if (t.size() > 10) {
        const QStringView time = t.sliced(11).trimmed();
        if ((t[10] != u'T' && !t[10].isSpace()) || !isTimeOfDay(time))
            return {std::nullopt, false};
    }
    // The form is chosen by separators at fixed places. "10/12/1985" is day-first: year from
    // characters 6-9 is 1985, month from 3-4 is 12, day from 0-1 is 10. Text with neither pattern
    // is rejected below even when its digits parse.
    const bool dayFirst = t[2] == u'/' && t[5] == u'/';
    const bool yearFirst = t[4] == u'-' && t[7] == u'-';
    const int year = dayFirst ? digits(t, 6, 4) : digits(t, 0, 4);
    const int month = dayFirst ? digits(t, 3, 2) : digits(t, 5, 2);
    const int day = dayFirst ? digits(t, 0, 2) : digits(t, 8, 2);
    const QDate date(year, month, day);
    // A part containing a non-digit comes back as -1. QDate's own check rejects days the calendar
    // lacks, such as 31/02.
    if (!(dayFirst || yearFirst) || year < 1 || month < 0 || day < 0 || !date.isValid())
        return {std::nullopt, false};
    return {date};
}

CellReading<QString> payingText(QStringView text) {
    const QString paying = text.trimmed().toString().toUpper();
    if (paying.isEmpty())
        return {};
    if (paying == u"SI" || paying == u"SÌ")
        return {QStringLiteral("SI")};
    if (paying == u"NO")
        return {QStringLiteral("NO")};
    return {std::nullopt, false};
}

std::optional<QString> sexOfCode(QStringView code) {
    const QString key = codeKey(code);
    // The number is read from indices 9 and 10, so a key shorter than 11 characters gives no sex.
    if (key.size() < 11)
        return std::nullopt;
    const int tens = fiscalCodeDigit(key[9]);
    const int units = fiscalCodeDigit(key[10]);
    if (tens < 0 || units < 0)
        return std::nullopt;
    // Values 0-40 give "M" and 41 or more give "F"; for example, "45" gives "F".
    return tens * 10 + units < 41 ? QStringLiteral("M") : QStringLiteral("F");
}

QString postcodeText(QStringView text) {
    const QStringView code = text.trimmed();
    // Only all-digit codes shorter than five are padded, so "123" becomes "00123". Empty text,
    // letters or longer codes come back trimmed but otherwise unchanged.
    if (allDigits(code) && code.size() < 5)
        return QString(5 - code.size(), u'0') + code.toString();
    return code.toString();
}

QString schoolGrade(const QString& currentGrade, QStringView qualification) {
    if (currentGrade == u"INFANZIA")
        return currentGrade;
    QString grade = currentGrade;
    // The tests run in order and each match overwrites the one before it. A qualification
    // containing both EL and SUP ends as SECONDARIA II GRADO. With no match, the present grade,
    // possibly null, stays.
    if (qualification.contains(u"EL", Qt::CaseInsensitive))
        grade = QStringLiteral("PRIMARIA");
    if (qualification.contains(u"EQ", Qt::CaseInsensitive))
        grade = QStringLiteral("SECONDARIA I GRADO");
    // A qualification starting with "SUPPL" does not count as SUP. That comparison is
    // case-sensitive, unlike the contains tests.
    if (qualification.contains(u"SUP", Qt::CaseInsensitive) && qualification.left(5) != u"SUPPL")
        grade = QStringLiteral("SECONDARIA II GRADO");
    return grade;
}

QString memberName(const GridTable& grid, int row) {
    return grid.cell(Surname, row) + u' ' + grid.cell(FirstName, row);
}

MemberValues importValues(const GridTable& grid, int row) {
    MemberValues values = commonValues(grid, row);
    values.params.insert(QStringLiteral("CF"), codeKey(grid.cellView(FiscalCode, row)));
    return values;
}

MemberValues updateValues(const GridTable& grid, int row, const QString& currentGrade) {
    MemberValues values = commonValues(grid, row);
    const QStringView code = grid.cellView(FiscalCode, row);
    const std::optional<QString> sex = sexOfCode(code);
    if (!sex) {
        values.notUnderstood.push_back(
            {QStringLiteral("SESSO"),
             QStringLiteral("i caratteri 10-11 di %1 non sono un numero: il sesso non si ricava")
                 .arg(quoted(code.trimmed()))});
    }
    // The sex is inserted even when null, so the update keeps the member's present value.
    values.params.insert(QStringLiteral("SESSO"), orNull(sex));
    values.params.insert(QStringLiteral("ENTE"), grid.cell(Employer, row));
    const QString grade = schoolGrade(currentGrade, grid.cellView(Qualification, row));
    // A null grade goes in as a typed null rather than an empty string, so the member's grade is
    // left as it is.
    values.params.insert(QStringLiteral("GRADO"), grade.isNull() ? nullText() : QVariant(grade));
    return values;
}

QString columnTitle(const QString& column) {
    static const QHash<QString, QString> titles = {
        {"CF", "Codice fiscale"},
        {"COGN", "Cognome"},
        {"NOME", "Nome"},
        {"SESSO", "Sesso"},
        {"NDATA", "Data di nascita"},
        {"ISCDATA", "Data di iscrizione"},
        {"NUM", "N° iscrizione"},
        {"UFF", "Ufficio"},
        {"MAT", "Materia"},
        {"QUALIFICA", "Ruolo-qualifica"},
        {"GRADO", "Grado scolastico"},
        {"ENTE", "Ente"},
        {"PAGANTE", "Pagante"},
        {"RCOM", "Comune di residenza"},
        {"RPROV", "Provincia di residenza"},
        {"IND", "Indirizzo e n° civico"},
        {"CAP", "CAP"},
        {"TEL", "Telefono"},
        {"CELL", "Cellulare"},
        {"EMAIL", "E-mail"},
    };
    // A column name with no title is returned as its own title.
    return titles.value(column, column);
}

} // namespace NationalValues
