#pragma once

#include <QDate>
#include <QString>

// Parses a date in the Italian short format (day/month/year, one or two digits for day and
// month, four or two for the year). Returns an invalid QDate when the text is not a date.
QDate parseShortDate(const QString& text);

// True when the text is a valid date in the short date format.
bool IsDate(const QString& text);

// The short date format of every date the program shows.
inline constexpr QLatin1StringView kShortDateFormat("dd/MM/yyyy");

// The date in the short format.
QString formatShortDate(const QDate& date);
