/*
 * Parses a mask once in the constructor into a kind and its parts. format prints values with those
 * parts, and spreadsheetFormat turns the same parts into a spreadsheet number format so an
 * exported cell shows the value as the report prints it. A value the mask does not cover, or any
 * value when there is no mask, falls back to defaultText: dates and times in fixed day/month/year
 * patterns, doubles with the Italian decimal comma, everything else as QVariant::toString.
 */
#include "ValueFormat.h"

#include "ReportError.h"
#include "data/VariantCompare.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// A function-local static: built once on first use and shared by every ValueFormat.
const QLocale& italian() {
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

QString defaultText(const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        return italian().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace

ValueFormat::ValueFormat(const QString& mask) : m_mask(mask) {
    if (mask.isEmpty())
        return;
    // "date:" with nothing after it is not a date mask. It falls through to the number pattern,
    // fails it, and throws.
    if (mask.startsWith(QLatin1String("date:")) && mask.size() > 5) {
        m_kind = Kind::Date;
        m_datePattern = mask.mid(5);
        return;
    }
    // Captures a lazy prefix, an integer pattern of '#', '0' and '.' ending in '0', optional
    // decimal zeros after a comma, and a suffix free of those characters. "number:#.##0,00 kg"
    // gives an empty prefix, grouping on, 2 decimals and suffix " kg".
    static const QRegularExpression number(
        QStringLiteral(R"(^number:(.*?)([#0.]*0)(?:,(0+))?([^#0.,]*)$)"));
    const QRegularExpressionMatch m = number.match(mask);
    if (!m.hasMatch())
        throw ReportError(QStringLiteral("Formato non valido: \"%1\".").arg(mask));
    m_kind = Kind::Number;
    m_prefix = m.captured(1);
    // A dot anywhere in the integer pattern turns grouping on; where the dots stand is not used.
    m_grouping = m.captured(2).contains(u'.');
    m_decimals = int(m.captured(3).size());
    m_suffix = m.captured(4);
}

const ValueFormat& ValueFormat::twoDecimals() {
    static const ValueFormat format(QStringLiteral("number:#.##0,00"));
    return format;
}

bool ValueFormat::isValidMask(const QString& mask) {
    try {
        // Running the constructor is the check; the object is discarded.
        ValueFormat check(mask);
        return true;
    } catch (const ReportError&) {
        return false;
    }
}

QString ValueFormat::format(const QVariant& value) const {
    if (value.isNull())
        return QString();
    if (m_kind == Kind::Date) {
        // A date mask applies only to QDate and QDateTime values, and a number mask only to values
        // isNumber accepts; anything else ends in defaultText.
        if (value.metaType().id() == QMetaType::QDate)
            return italian().toString(value.toDate(), m_datePattern);
        if (value.metaType().id() == QMetaType::QDateTime)
            return italian().toString(value.toDateTime(), m_datePattern);
    }
    if (m_kind == Kind::Number && isNumber(value))
        return formatNumber(value.toDouble());
    return defaultText(value);
}

QString ValueFormat::formatNumber(double value) const {
    QLocale locale = italian();
    if (!m_grouping)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded half away from zero, as an office expects of money.
    const double scale = std::pow(10.0, m_decimals);
    // The rounding happens before toString, so 'f' only pads: with 0 decimals, 1.5 gives "2" and
    // -1.5 gives "-2".
    const double rounded = std::round(value * scale) / scale;
    return m_prefix + locale.toString(rounded, 'f', m_decimals) + m_suffix;
}

namespace {

// A literal piece of a spreadsheet format, quoted.
QString quoted(const QString& text) {
    // Empty text stays empty, so no "" pair is emitted. Inner quotes are doubled: ab"c becomes
    // "ab""c".
    if (text.isEmpty())
        return text;
    QString inner = text;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// A date pattern of ours in the spreadsheet's letters: months and minutes are both "m"
// there, which the spreadsheet tells apart by what stands around them; names of days and
// months in Italian.
QString spreadsheetDate(const QString& pattern) {
    QString out;
    bool names = false;
    // Each pass takes a run of one repeated character. Text between apostrophes is copied quoted,
    // and an unclosed apostrophe quotes to the end of the pattern.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += quoted(pattern.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        const QString letters(run, c);
        // Three or more d's print day names, which sets names, as do three or more M's for month
        // names.
        if (c == u'd' || c == u'y' || c == u's') {
            out += letters;
            names = names || (c == u'd' && run >= 3);
        } else if (c == u'M') {
            out += QString(run, u'm');
            names = names || run >= 3;
        } else if (c == u'H' || c == u'h') {
            out += QString(run, u'h');
        } else if (c == u'm') {
            out += letters;
        } else if (c.isLetter()) {
            out += quoted(letters);
        } else {
            out += letters;
        }
        i += run;
    }
    // The locale prefix is added only when day or month names appear.
    return names ? QStringLiteral("[$-410]") + out : out;
}

} // namespace

// "number:#.##0,00" gives "[$-410]#,##0.00". Without a matching mask, dates and times get the same
// patterns as defaultText, and anything else gets "General".
QString ValueFormat::spreadsheetFormat(const QVariant& value) const {
    const int type = value.metaType().id();
    const bool date = type == QMetaType::QDate || type == QMetaType::QDateTime;
    if (m_kind == Kind::Date && date)
        return spreadsheetDate(m_datePattern);
    if (m_kind == Kind::Number && isNumber(value)) {
        QString digits = m_grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (m_decimals > 0)
            digits += u'.' + QString(m_decimals, u'0');
        // In Italian: the separators the report prints.
        return QStringLiteral("[$-410]") + quoted(m_prefix) + digits + quoted(m_suffix);
    }
    switch (type) {
    case QMetaType::QDate:
        return QStringLiteral("dd/mm/yyyy");
    case QMetaType::QDateTime:
        return QStringLiteral("dd/mm/yyyy hh:mm");
    case QMetaType::QTime:
        return QStringLiteral("hh:mm");
    default:
        return QStringLiteral("General");
    }
}
