#pragma once

#include <QString>
#include <vector>

// The pieces of a report text: literal text and the expressions in square brackets.
struct TextSegment {
    enum class Kind { Literal, Field, Page, TotalPages, Date, Time, Line, Aggregate };
    enum class Function { Sum, Count, Avg, Min, Max, Percent };
    // The rows an aggregate runs over; Auto follows the band it stands in.
    enum class Range { Auto, Report, Group, Page };

    Kind kind = Kind::Literal;
    QString literal;
    QString dataset; // upper case
    QString field;   // as written; empty for COUNT of rows
    Function function = Function::Sum;
    Range range = Range::Auto;

    bool operator==(const TextSegment&) const = default;
};

// Splits a text into its segments; throws ReportError with the reason for an expression
// that does not parse.
std::vector<TextSegment> parseReportText(const QString& text);

// The reference by which a template names a field: ISC."COGN".
QString fieldReference(const QString& dataset, const QString& field);
