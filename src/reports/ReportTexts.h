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

    // The text, or (for a deferred one) its pieces.
    QString evaluate(const PreparedText& text, const TextContext& context) const;
    std::vector<TextPiece> evaluatePieces(const PreparedText& text,
                                          const TextContext& context) const;
    // The raw value of a field for the row being printed.
    static QVariant fieldValue(const PreparedSegment& segment, const TextContext& context);

    const Dataset& dataset(const QString& name) const;
    int column(const Dataset& dataset, const QString& field) const;

private:
    TextPiece evaluateSegment(const PreparedSegment& segment, const ValueFormat& format,
                              const TextContext& context) const;

    const ReportData& m_data;
    QDateTime m_runTime;
    std::vector<PageAggregate> m_pageAggregates;
};
