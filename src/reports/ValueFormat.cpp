/*
 * Parses a format mask once into a kind and its parts, then formats values with Italian locale
 * rules. A date: mask holds a date pattern; a number: mask holds a prefix, grouping, a count of
 * decimals and a suffix. Values the mask does not suit, and every value under an empty mask, fall
 * back to a default text by type.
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

ValueFormat::ValueFormat(const QString& mask) {
    if (mask.isEmpty())
        return;
    if (mask.startsWith(QLatin1String("date:")) && mask.size() > 5) {
        m_kind = Kind::Date;
        m_datePattern = mask.mid(5);
        return;
    }
    // Example: "number:#.##0,00 €" gives an empty prefix, "#.##0" (it holds a dot, so grouping is
    // on), 2 decimals and the suffix " €". "number:0 pz" gives no grouping, 0 decimals and the
    // suffix " pz".
    static const QRegularExpression number(
        QStringLiteral(R"(^number:(.*?)([#0.]*0)(?:,(0+))?([^#0.,]*)$)"));
    const QRegularExpressionMatch m = number.match(mask);
    // Any other mask throws, including "date:" with nothing after it, which falls through to this
    // pattern and fails it.
    if (!m.hasMatch())
        throw ReportError(QStringLiteral("Formato non valido: \"%1\".").arg(mask));
    m_kind = Kind::Number;
    m_prefix = m.captured(1);
    m_grouping = m.captured(2).contains(u'.');
    m_decimals = int(m.captured(3).size());
    m_suffix = m.captured(4);
}

bool ValueFormat::isValidMask(const QString& mask) {
    try {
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
        // A date mask applied to a non-date value falls through to the default text.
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
    const double rounded = std::round(value * scale) / scale;
    return m_prefix + locale.toString(rounded, 'f', m_decimals) + m_suffix;
}
