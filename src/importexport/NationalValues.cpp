#include "NationalValues.h"

#include "NationalColumns.h"
#include "common/AppError.h"

namespace NationalValues {

namespace {

using namespace NationalColumns;

const char* columnName(int column) {
    switch (column) {
    case FiscalCode:
        return "codice fiscale";
    case BirthDate:
        return "data di nascita";
    case EnrolmentDate:
        return "data di iscrizione";
    default:
        return "";
    }
}

[[noreturn]] void conversionFailed(int column, int row, const QString& why) {
    throw ConversionError(QStringLiteral("Riga %1, colonna %2 (%3): %4")
                              .arg(row)
                              .arg(column + 1)
                              .arg(QString::fromLatin1(columnName(column)), why));
}

QString cellText(const GridTable& grid, int column, int row) {
    return grid.cell(column, row);
}

// The first n characters, without surrounding blanks.
QString firstTrimmed(const GridTable& grid, int column, int row, int n) {
    return grid.cellView(column, row).left(n).trimmed().toString();
}

int digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!text[i].isDigit() || text[i].unicode() > 127)
            return -1;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}

QVariant nullDate() {
    return QVariant(QMetaType::fromType<QDate>());
}

QVariant orNull(const std::optional<QDate>& date) {
    return date ? QVariant(*date) : nullDate();
}

QVariant orNull(const std::optional<QString>& text) {
    return text ? QVariant(*text) : nullText();
}

// The columns both operations write the same way.
QVariantMap commonParameters(const GridTable& grid, int row) {
    const QString street = grid.cellView(Street, row).left(80).toString();
    return {
        {"COGN", cellText(grid, Surname, row).toUpper()},
        {"NOME", cellText(grid, FirstName, row).toUpper()},
        {"NDATA", orNull(dateCell(grid, BirthDate, row))},
        {"ISCDATA", orNull(dateCell(grid, EnrolmentDate, row))},
        {"NUM", cellText(grid, EnrolmentNumber, row)},
        {"UFF", cellText(grid, Office, row)},
        {"MAT", cellText(grid, Subject, row)},
        {"QUALIFICA", cellText(grid, Qualification, row)},
        {"PAGANTE", orNull(payingCell(grid.cellView(Paying, row)))},
        {"RCOM", firstTrimmed(grid, Town, row, 50).toUpper()},
        {"RPROV", firstTrimmed(grid, Province, row, 50)},
        {"IND", (street + u' ' + cellText(grid, HouseNumber, row)).trimmed()},
        {"CAP", firstTrimmed(grid, Postcode, row, 5)},
        {"TEL", firstTrimmed(grid, Telephone, row, 15)},
        {"CELL", firstTrimmed(grid, Mobile, row, 15)},
        {"EMAIL", firstTrimmed(grid, Email, row, 50)},
    };
}

} // namespace

bool looksLikeFiscalCode(QStringView text) {
    const QStringView code = text.trimmed();
    const auto asciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto asciiLetterOrDigit = [&](QChar c) {
        return asciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    if (code.size() == 16)
        return std::all_of(code.begin(), code.end(), asciiLetterOrDigit);
    if (code.size() == 11)
        return std::all_of(code.begin(), code.end(), asciiDigit);
    return false;
}

std::optional<QDate> dateCell(const GridTable& grid, int column, int row) {
    const QStringView text = grid.cellView(column, row).trimmed();
    if (text.size() != 10)
        return std::nullopt;
    const bool dayFirst = text[2] == u'/' && text[5] == u'/';
    const int year = dayFirst ? digits(text, 6, 4) : digits(text, 0, 4);
    const int month = dayFirst ? digits(text, 3, 2) : digits(text, 5, 2);
    const int day = dayFirst ? digits(text, 0, 2) : digits(text, 8, 2);
    const QDate date(year, month, day);
    if (year < 0 || month < 0 || day < 0 || !date.isValid()) {
        conversionFailed(
            column, row,
            QStringLiteral("\"%1\" non è una data valida (AAAA-MM-GG o GG/MM/AAAA).").arg(text));
    }
    return date;
}

std::optional<QString> payingCell(QStringView text) {
    const QStringView paying = text.trimmed();
    if (paying == u"Sì")
        return QStringLiteral("SI");
    if (paying == u"No")
        return QStringLiteral("NO");
    return std::nullopt;
}

QString memberName(const GridTable& grid, int row) {
    return grid.cell(NationalColumns::Surname, row) + u' ' +
           grid.cell(NationalColumns::FirstName, row);
}

QString sexFromFiscalCode(const GridTable& grid, int row) {
    // The code the member was matched by: blanks around it do not shift its characters.
    const QStringView code = grid.cellView(FiscalCode, row).trimmed();
    bool ok = false;
    const int day = code.mid(9, 2).trimmed().toInt(&ok);
    if (!ok) {
        conversionFailed(
            FiscalCode, row,
            QStringLiteral("i caratteri 10-11 di \"%1\" non sono un numero.").arg(code));
    }
    return day < 41 ? QStringLiteral("M") : QStringLiteral("F");
}

QString schoolGrade(const QString& currentGrade, QStringView qualification) {
    if (currentGrade == u"INFANZIA")
        return currentGrade;
    QString grade = currentGrade;
    if (qualification.contains(u"EL", Qt::CaseInsensitive))
        grade = QStringLiteral("PRIMARIA");
    if (qualification.contains(u"EQ", Qt::CaseInsensitive))
        grade = QStringLiteral("SECONDARIA I GRADO");
    if (qualification.contains(u"SUP", Qt::CaseInsensitive) && qualification.left(5) != u"SUPPL")
        grade = QStringLiteral("SECONDARIA II GRADO");
    return grade;
}

QVariantMap importParameters(const GridTable& grid, int row) {
    QVariantMap params = commonParameters(grid, row);
    params.insert(QStringLiteral("CF"), cellText(grid, FiscalCode, row));
    return params;
}

QVariantMap updateParameters(const GridTable& grid, int row, const QString& currentGrade) {
    QVariantMap params = commonParameters(grid, row);
    params.insert(QStringLiteral("SESSO"), sexFromFiscalCode(grid, row));
    params.insert(QStringLiteral("ENTE"), cellText(grid, Employer, row));
    const QString grade = schoolGrade(currentGrade, grid.cellView(Qualification, row));
    params.insert(QStringLiteral("GRADO"), grade.isNull() ? nullText() : QVariant(grade));
    return params;
}

} // namespace NationalValues
