#pragma once

#include "ReportExpression.h"

#include <QVariant>

// Collects the values of an aggregate (SUM, COUNT, AVG, MIN, MAX, PERCENT) one by one;
// nulls and empty texts are left out of everything but a COUNT of rows.
class Accumulator {
public:
    void add(const QVariant& value);
    void addRow() { ++m_rows; }

    // own: the value of the row printed, for PERCENT. countRows: COUNT of rows rather than
    // of values.
    QVariant result(TextSegment::Function function, bool countRows, const QVariant& own = {}) const;

private:
    qint64 m_rows = 0;
    qint64 m_values = 0;
    double m_sum = 0;
    bool m_whole = true; // every value so far a whole number type
    QVariant m_min;
    QVariant m_max;
};
