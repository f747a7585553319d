/*
 * Turns a field value into the text a cell or editor shows, choosing the format by the value's
 * type; NULL of any type becomes an empty string.
 */
#include "FieldFormat.h"

#include "common/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

QString displayText(const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatShortDate(value.toDate());
    case QMetaType::QDateTime:
        // Date-times reuse the short date format and add seconds.
        return value.toDateTime().toString(kShortDateFormat + QStringLiteral(" hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // The default locale's decimal and grouping signs apply.
        return QLocale().toString(value.toDouble());
    case QMetaType::QByteArray:
        // Binary values show a fixed placeholder, not their bytes.
        return QStringLiteral("(dati binari)");
    default:
        return value.toString();
    }
}
