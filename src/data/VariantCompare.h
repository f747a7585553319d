#pragma once

#include "RowSelection.h"

#include <QMetaType>
#include <QVariant>

#include <functional>
#include <vector>

// True for a value of a numeric column; isWholeNumber only for the integer types.
bool isNumber(const QVariant& value);
bool isWholeNumber(const QVariant& value);

// True when two column values are the same: both NULL, or equal.
bool sameValue(const QVariant& a, const QVariant& b);

// Orders two column values: NULL first, numbers by value, dates and times by time, texts
// by their characters. Returns <0, 0 or >0.
int compareVariants(const QVariant& a, const QVariant& b);

// Sorts rows, ascending and stable, by the value valueOf gives for each; texts follow the
// Italian collation (accents in their place, lower case before upper case).
void sortRowsByColumn(std::vector<RowId>& rows, const std::function<QVariant(RowId)>& valueOf,
                      QMetaType type);
