#pragma once

#include <QString>
#include <QVariant>

// How a report prints a value: the default Italian forms, or a mask ("date:dd MMMM yyyy",
// "number:#.##0,00") for dates and numbers. Texts print as they are.
class ValueFormat {
public:
    ValueFormat() = default;
    // Throws ReportError for a mask that is not one of the two forms.
    explicit ValueFormat(const QString& mask);

    QString format(const QVariant& value) const;
    // The mask as written; empty for the default forms.
    const QString& mask() const { return m_mask; }
    bool isDefault() const { return m_kind == Kind::None; }
    // The spreadsheet number format that shows the value as this format prints it.
    QString spreadsheetFormat(const QVariant& value) const;

    static bool isValidMask(const QString& mask);
    // Two decimals in the Italian form ("1.234,57"): computed values without a mask.
    static const ValueFormat& twoDecimals();

private:
    QString formatNumber(double value) const;

    enum class Kind { None, Date, Number } m_kind = Kind::None;
    QString m_mask;
    QString m_datePattern;
    QString m_prefix;
    QString m_suffix;
    int m_decimals = 0;
    bool m_grouping = false;
};
