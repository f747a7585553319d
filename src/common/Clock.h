#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The one source of "now" for the program's rules (change stamps, default dates), so
// that tests can fix the moment the rules see.
namespace Clock {

QDateTime now();
QDate today();

// Replaces the system clock until reset with an empty function.
void setSource(std::function<QDateTime()> source);

} // namespace Clock
