/*
 * Keeps running totals for a report aggregate. add counts every row and, for each non-empty value,
 * adds numbers to a sum and tracks the smallest and largest value. result then reads the requested
 * function off these totals. No member resets them.
 */
#include "Accumulator.h"

#include "data/VariantCompare.h"

namespace {

bool isEmptyValue(const QVariant& value) {
    return value.isNull() ||
           (value.metaType().id() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

void Accumulator::add(const QVariant& value) {
    ++m_rows;
    if (isEmptyValue(value))
        return;
    ++m_values;
    bool number = false;
    const double d = value.toDouble(&number);
    if (number)
        m_sum += d;
    // Once any value is not a whole number, SUM is returned as a double from then on.
    m_whole = m_whole && isWholeNumber(value);
    if (m_min.isNull() || compareVariants(value, m_min) < 0)
        m_min = value;
    if (m_max.isNull() || compareVariants(value, m_max) > 0)
        m_max = value;
}

QVariant Accumulator::result(TextSegment::Function function, bool countRows,
                             const QVariant& own) const {
    using Function = TextSegment::Function;
    switch (function) {
    case Function::Count:
        return countRows ? m_rows : m_values;
    case Function::Sum:
        return m_whole ? QVariant(qint64(m_sum)) : QVariant(m_sum);
    case Function::Avg:
        return m_values ? QVariant(m_sum / double(m_values)) : QVariant();
    case Function::Min:
        return m_min;
    case Function::Max:
        return m_max;
    case Function::Percent: {
        bool number = false;
        const double value = own.toDouble(&number);
        // A zero sum yields null instead of a division by zero. With a sum of 40, an own value of
        // 10 gives 25.
        if (!number || m_sum == 0)
            return QVariant();
        return value / m_sum * 100.0;
    }
    }
    return QVariant();
}
