/*
 * Parses and formats day/month/year dates, placing two-digit years by the shared clock.
 */
#include "DateText.h"

#include "common/Clock.h"

#include <QRegularExpression>

QDate parseShortDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    if (m.capturedLength(3) == 2) {
        // Two-digit years fall within fifty years of today, as short dates do.
        year += 2000;
        // Example: "99" gives 2099, which drops to 1999 when it lies more than fifty years past
        // today's year.
        if (year > Clock::today().year() + 50)
            year -= 100;
    }
    // QDate checks the fields, so day 31 in a 30-day month yields an invalid date.
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

bool IsDate(const QString& text) {
    return parseShortDate(text).isValid();
}

QString formatShortDate(const QDate& date) {
    return date.toString(kShortDateFormat);
}
