/*
 * Converts spreadsheet cell values to the grid's text. For number cells, cellFormat decides from a
 * format id and code whether the number is a date serial and how many leading zeros whole numbers
 * get. formattedNumberText then writes a date, or, when the serial is out of range, the padded or
 * plain number.
 */
#include "SpreadsheetValues.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace SpreadsheetValues {

namespace {

const QLocale& italian() {
    // Built once. Grouping is turned off, so 12345 reads "12345" and not with a thousands dot.
    static const QLocale locale = [] {
        QLocale l(QLocale::Italian, QLocale::Italy);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

constexpr qint64 kMillisPerDay = 24LL * 60 * 60 * 1000;

bool isBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

} // namespace

QString numberText(double value) {
    if (!std::isfinite(value))
        return QString();
    // Fifteen significant digits, as the spreadsheet keeps them: 0.1 + 0.2 reads "0,3".
    return italian().toString(value, 'g', 15);
}

QString serialDateText(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // up to 31/12/9999
        return QString();
    // Rounds to the millisecond before splitting: serial 1.5 gives day 1 and a time of 12:00:00.
    qint64 millis = std::llround(serial * kMillisPerDay);
    qint64 days = millis / kMillisPerDay;
    const qint64 timeOfDay = millis % kMillisPerDay;
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        return QStringLiteral("29/02/1900"); // the day the 1900 system counts but never was
    } else {
        // Serials below 60 count from 31/12/1899 because of that extra day.
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    }
    QString text;
    // A serial with no whole days but a time, such as 0.25, shows only "06:00:00". Serial 0 shows
    // the date alone.
    if (days != 0 || timeOfDay == 0)
        text = date.toString(QStringLiteral("dd/MM/yyyy"));
    if (timeOfDay != 0) {
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(timeOfDay));
        if (!text.isEmpty())
            text += u' ';
        text += time.toString(QStringLiteral("HH:mm:ss"));
    }
    return text;
}

QString isoDateTimeText(QStringView iso) {
    const QStringView datePart = iso.left(10);
    const QDate date = QDate::fromString(datePart.toString(), Qt::ISODate);
    // The fifth character must also be "-"; any text that fails either test is returned unchanged.
    if (!date.isValid() || iso.size() < 10 || iso[4] != u'-')
        return iso.toString(); // a time alone, or something unexpected: as it is
    QString text = date.toString(QStringLiteral("dd/MM/yyyy"));
    const QStringView rest = iso.sliced(10).trimmed();
    // A midnight time is dropped, leaving the date alone.
    if (!rest.isEmpty() && rest != u"00:00:00")
        text += u' ' + rest.toString();
    return text;
}

QString booleanText(bool value) {
    return value ? QStringLiteral("VERO") : QStringLiteral("FALSO");
}

bool isDateFormat(int formatId, QStringView formatCode) {
    if (isBuiltInDateFormat(formatId))
        return true;
    if (formatCode.isEmpty())
        return false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (inQuotes) {
            // Inside quotes every character is literal until the closing quote.
            inQuotes = c != u'"';
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            inQuotes = true;
            break;
        case u'\\':
        case u'_':
        case u'*':
            ++i; // the next character is shown as it is, or is padding
            break;
        case u'[': {
            // [Red], [>100], [$-410]: not placeholders; [h], [mm], [ss]: elapsed time.
            const qsizetype close = formatCode.indexOf(u']', i);
            // An unclosed bracket means the code is not a date format.
            if (close < 0)
                return false;
            const QStringView inside = formatCode.sliced(i + 1, close - i - 1);
            if (!inside.isEmpty() && QStringView(u"hHmMsS").contains(inside.front()))
                return true;
            i = close;
            break;
        }
        case u';':
            return false; // only the first section decides
        default:
            if (QStringView(u"dDmMyYhHsS").contains(c))
                return true;
        }
    }
    return false;
}

int zeroPaddedDigits(QStringView formatCode) {
    // Only the section before a ";" counts: "00000;@" gives 5, and "0.00" gives 0.
    const QStringView first = formatCode.left(formatCode.indexOf(u';'));
    if (first.isEmpty() || first.size() > 15)
        return 0;
    return std::all_of(first.begin(), first.end(), [](QChar c) { return c == u'0'; })
               ? int(first.size())
               : 0;
}

QString paddedNumberText(double value, int digits) {
    // Negatives, fractions, NaN and values from 1e15 up fall back to numberText, and padding to
    // one digit changes nothing. 123 with 5 digits gives "00123".
    if (digits <= 1 || !(value >= 0 && value < 1e15) || value != std::floor(value))
        return numberText(value);
    return QString::number(qint64(value)).rightJustified(digits, u'0');
}

CellFormat cellFormat(int formatId, QStringView formatCode) {
    return {isDateFormat(formatId, formatCode), zeroPaddedDigits(formatCode)};
}

QString formattedNumberText(double value, const CellFormat& format, bool date1904) {
    // In a date format, a serial that serialDateText rejects, such as a negative number, is
    // written as a number.
    if (format.date) {
        const QString text = serialDateText(value, date1904);
        if (!text.isEmpty())
            return text;
    }
    return paddedNumberText(value, format.paddedDigits);
}

} // namespace SpreadsheetValues
