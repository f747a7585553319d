#pragma once

#include "ReportExpression.h"
#include "ValueFormat.h"
#include "data/RowSelection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

class Dataset;
class ReportData;

// The rows an aggregate runs over, settled when its text is prepared.
enum class AggregateScope {
    Report,  // every row the report prints of the dataset
    Group,   // the rows of the innermost open group (the report outside groups)
    Details, // the details of the master row being printed
    Page     // the rows printed on the page: known when the page is complete
};

struct PreparedSegment {
    TextSegment::Kind kind = TextSegment::Kind::Literal;
    QString literal;
    const Dataset* dataset = nullptr;
    int column = -1; // -1: COUNT of rows
    TextSegment::Function function = TextSegment::Function::Sum;
    AggregateScope scope = AggregateScope::Report;
    int pageAggregate = -1; // index of a page-scoped aggregate
};

struct PreparedText {
    std::vector<PreparedSegment> segments;
    ValueFormat format;
    bool deferred = false; // holds [Page], [TotalPages] or a page aggregate
    // The segment that is the whole text when the text is one value and nothing else (a
    // field, an aggregate, [Date] or [Line]); -1 otherwise. Spreadsheets get such a text's
    // value in a typed cell.
    int single = -1;
};

// A piece of an evaluated text that waits for the page count or the page's rows.
struct TextPiece {
    enum class Kind { Ready, Page, TotalPages, PageAggregate } kind = Kind::Ready;
    QString text;
    int pageAggregate = -1;
    QVariant own; // the printed row's value, for PERCENT

    static TextPiece ready(QString text) {
        TextPiece piece;
        piece.text = std::move(text);
        return piece;
    }
    static TextPiece waiting(Kind kind, int pageAggregate = -1, QVariant own = {}) {
        TextPiece piece;
        piece.kind = kind;
        piece.pageAggregate = pageAggregate;
        piece.own = std::move(own);
        return piece;
    }
};

// A page-scoped aggregate: what it sums, fed by the engine with every row it prints.
struct PageAggregate {
    const Dataset* dataset;
    int column;
    TextSegment::Function function;
};

// What a text's evaluation asks of the report being laid out.
class TextContext {
public:
    virtual ~TextContext() = default;
    virtual RowId rowOf(const Dataset& dataset) const = 0;
    virtual int line() const = 0;
    virtual QVariant aggregate(const PreparedSegment& segment) const = 0;
};

// Prepares report texts against the datasets (names resolved once, unknown ones refused)
// and evaluates them for the rows being printed.
class ReportTexts {
public:
    ReportTexts(const ReportData& data, const QDateTime& runTime);

    // autoScope: the scope of aggregates without an explicit range in this text's band;
    // detail: the band's detail dataset (its aggregates in data bands run over Details).
    PreparedText prepare(const QString& text, const QString& format, AggregateScope autoScope,
                         const Dataset* detail);
    const std::vector<PageAggregate>& pageAggregates() const { return m_pageAggregates; }

    // The text, or (for a deferred one) its pieces. value, when given, receives the value
    // of a text that is one value (PreparedText::single), null for other texts.
    QString evaluate(const PreparedText& text, const TextContext& context,
                     QVariant* value = nullptr) const;
    std::vector<TextPiece> evaluatePieces(const PreparedText& text,
                                          const TextContext& context) const;
    // What a text's pieces are worth before they are printed: the values of its expressions
    // and its literal texts, in order. Groups compare rows by them.
    std::vector<QVariant> evaluateValues(const PreparedText& text,
                                         const TextContext& context) const;
    // The raw value of a field for the row being printed.
    static QVariant fieldValue(const PreparedSegment& segment, const TextContext& context);
    // How an aggregate prints: AVG and PERCENT, which are seldom whole, with two decimals
    // when the text has no mask.
    static const ValueFormat& formatOf(TextSegment::Function function, const ValueFormat& mask);
    // The format the value of a one-value text prints with.
    static const ValueFormat& singleFormat(const PreparedText& text);

    const Dataset& dataset(const QString& name) const;
    int column(const Dataset& dataset, const QString& field) const;

private:
    // The value of an expression that is known now; null for literals and page values.
    QVariant valueOf(const PreparedSegment& segment, const TextContext& context) const;
    TextPiece evaluateSegment(const PreparedSegment& segment, const ValueFormat& format,
                              const TextContext& context, QVariant* value = nullptr) const;

    const ReportData& m_data;
    QDateTime m_runTime;
    std::vector<PageAggregate> m_pageAggregates;
};
