#pragma once

#include <QString>
#include <QVariant>

// How a field's value reads on screen: dates "dd/MM/yyyy", date-times with the time,
// numbers in the Italian format, NULL as an empty text.
QString displayText(const QVariant& value);
