/*
 * Turns a report text into prepared segments, resolving each dataset name and field column once
 * and fixing each aggregate's scope, then evaluates those segments against a TextContext for the
 * row being printed. prepare must run first: it throws ReportError for unknown datasets or fields
 * and registers every page-scoped aggregate in m_pageAggregates, whose index the segment keeps.
 * evaluate joins the segments into one string, or returns the single segment's text and raw value.
 * evaluatePieces keeps page numbers and page aggregates as waiting pieces for the engine to fill
 * once the page is complete. evaluateValues yields the raw values that groups compare.
 */
#include "ReportTexts.h"

#include "ReportData.h"
#include "ReportError.h"
#include "data/Dataset.h"

ReportTexts::ReportTexts(const ReportData& data, const QDateTime& runTime)
    : m_data(data), m_runTime(runTime) {}

// Every dataset name in a text is resolved here, so a text naming a missing dataset is refused at
// prepare time rather than printing blank.
const Dataset& ReportTexts::dataset(const QString& name) const {
    const Dataset* found = m_data.find(name);
    if (!found) {
        throw ReportError(
            QStringLiteral("Il report usa il dataset \"%1\", che non esiste.").arg(name));
    }
    return *found;
}

int ReportTexts::column(const Dataset& dataset, const QString& field) const {
    const int index = dataset.fieldIndex(field);
    // A negative index means the dataset has no such field. The message names the field through
    // fieldReference.
    if (index < 0) {
        throw ReportError(QStringLiteral("Il report usa il campo %1, che il dataset %2 non ha.")
                              .arg(fieldReference(dataset.name(), field), dataset.name()));
    }
    return index;
}

PreparedText ReportTexts::prepare(const QString& text, const QString& format,
                                  AggregateScope autoScope, const Dataset* detail) {
    PreparedText prepared;
    prepared.format = ValueFormat(format);
    for (const TextSegment& s : parseReportText(text)) {
        PreparedSegment p;
        p.kind = s.kind;
        p.literal = s.literal;
        p.function = s.function;
        // Segments without a dataset (literals, [Date], [Line] and the like) keep dataset null and
        // column -1.
        if (!s.dataset.isEmpty()) {
            p.dataset = &dataset(s.dataset);
            // An empty field name leaves the column at -1, which aggregates read as COUNT of rows.
            p.column = s.field.isEmpty() ? -1 : column(*p.dataset, s.field);
        }
        if (s.kind == TextSegment::Kind::Aggregate) {
            switch (s.range) {
            case TextSegment::Range::Auto:
                // An unqualified aggregate on the band's own detail dataset runs over the current
                // master row's details rather than the whole group. For example, with autoScope
                // Group and detail ORDERS, SUM over an ORDERS field becomes Details; for any other
                // dataset it stays Group.
                p.scope = p.dataset == detail && autoScope == AggregateScope::Group
                              ? AggregateScope::Details
                              : autoScope;
                break;
            case TextSegment::Range::Report:
                p.scope = AggregateScope::Report;
                break;
            case TextSegment::Range::Group:
                p.scope = AggregateScope::Group;
                break;
            case TextSegment::Range::Page:
                p.scope = AggregateScope::Page;
                break;
            }
            // Each page-scoped aggregate segment appends its own entry, and its index is the
            // position it was pushed at.
            if (p.scope == AggregateScope::Page) {
                p.pageAggregate = int(m_pageAggregates.size());
                m_pageAggregates.push_back({p.dataset, p.column, p.function});
            }
        }
        // Only aggregates can have Page scope, because p.scope stays Report for other kinds.
        prepared.deferred = prepared.deferred || s.kind == TextSegment::Kind::Page ||
                            s.kind == TextSegment::Kind::TotalPages ||
                            p.scope == AggregateScope::Page;
        prepared.segments.push_back(std::move(p));
    }
    using Kind = TextSegment::Kind;
    // A text is one value only when it has exactly one segment of these kinds. "[Date]" gives
    // single 0; "Total: " followed by an aggregate has two segments and stays -1.
    if (prepared.segments.size() == 1) {
        const Kind kind = prepared.segments.front().kind;
        if (kind == Kind::Field || kind == Kind::Aggregate || kind == Kind::Date ||
            kind == Kind::Line)
            prepared.single = 0;
    }
    return prepared;
}

const ValueFormat& ReportTexts::formatOf(TextSegment::Function function, const ValueFormat& mask) {
    using Function = TextSegment::Function;
    // The result refers either to the shared two-decimal format or to mask itself, so mask must
    // outlive the reference.
    if (mask.isDefault() && (function == Function::Avg || function == Function::Percent))
        return ValueFormat::twoDecimals();
    return mask;
}

const ValueFormat& ReportTexts::singleFormat(const PreparedText& text) {
    // The index is used unchecked, so text.single must not be -1.
    const PreparedSegment& s = text.segments[size_t(text.single)];
    return s.kind == TextSegment::Kind::Aggregate ? formatOf(s.function, text.format) : text.format;
}

QVariant ReportTexts::fieldValue(const PreparedSegment& segment, const TextContext& context) {
    // The result is null for COUNT segments (column -1), for an inactive dataset, and when the
    // context has no row of the dataset.
    if (!segment.dataset || segment.column < 0 || !segment.dataset->isActive())
        return QVariant();
    const RowId row = context.rowOf(*segment.dataset);
    return row < 0 ? QVariant() : segment.dataset->rowValue(row, segment.column);
}

QVariant ReportTexts::valueOf(const PreparedSegment& s, const TextContext& context) const {
    using Kind = TextSegment::Kind;
    switch (s.kind) {
    case Kind::Field:
        return fieldValue(s, context);
    case Kind::Date:
        return m_runTime.date();
    case Kind::Time:
        return m_runTime.time();
    case Kind::Line:
        return context.line();
    case Kind::Aggregate:
        // A page aggregate is unknown until its page is complete, so it has no value yet.
        return s.scope == AggregateScope::Page ? QVariant() : context.aggregate(s);
    case Kind::Literal:
    case Kind::Page:
    case Kind::TotalPages:
        break;
    }
    return QVariant();
}

TextPiece ReportTexts::evaluateSegment(const PreparedSegment& s, const ValueFormat& format,
                                       const TextContext& context, QVariant* value) const {
    using Kind = TextSegment::Kind;
    switch (s.kind) {
    case Kind::Literal:
        return TextPiece::ready(s.literal);
    case Kind::Page:
        return TextPiece::waiting(TextPiece::Kind::Page);
    case Kind::TotalPages:
        return TextPiece::waiting(TextPiece::Kind::TotalPages);
    case Kind::Time:
        // Time always prints as HH:mm and ignores the text's format.
        return TextPiece::ready(m_runTime.time().toString(QStringLiteral("HH:mm")));
    case Kind::Line:
        if (value)
            *value = context.line();
        return TextPiece::ready(QString::number(context.line()));
    case Kind::Aggregate:
        // The waiting piece carries the aggregate's index. For PERCENT it also carries this row's
        // own field value, so the share can be worked out once the page total is known.
        if (s.scope == AggregateScope::Page) {
            return TextPiece::waiting(
                TextPiece::Kind::PageAggregate, s.pageAggregate,
                s.function == TextSegment::Function::Percent ? fieldValue(s, context) : QVariant());
        }
        // Aggregates of other scopes print like fields, but through formatOf, so AVG and PERCENT
        // get two decimals when there is no mask.
        [[fallthrough]];
    case Kind::Field:
    case Kind::Date: {
        QVariant raw = valueOf(s, context);
        QString text =
            (s.kind == Kind::Aggregate ? formatOf(s.function, format) : format).format(raw);
        if (value)
            *value = std::move(raw);
        return TextPiece::ready(std::move(text));
    }
    }
    return {};
}

std::vector<TextPiece> ReportTexts::evaluatePieces(const PreparedText& text,
                                                   const TextContext& context) const {
    std::vector<TextPiece> pieces;
    pieces.reserve(text.segments.size());
    for (const PreparedSegment& s : text.segments)
        pieces.push_back(evaluateSegment(s, text.format, context));
    return pieces;
}

QString ReportTexts::evaluate(const PreparedText& text, const TextContext& context,
                              QVariant* value) const {
    // Waiting pieces have empty text. Evaluated this way, "Page [Page]" comes out as "Page ", so
    // deferred texts need evaluatePieces.
    if (text.single >= 0) {
        return evaluateSegment(text.segments[size_t(text.single)], text.format, context, value)
            .text;
    }
    if (value)
        *value = QVariant();
    QString out;
    for (const PreparedSegment& s : text.segments)
        out += evaluateSegment(s, text.format, context).text;
    return out;
}

std::vector<QVariant> ReportTexts::evaluateValues(const PreparedText& text,
                                                  const TextContext& context) const {
    std::vector<QVariant> values;
    values.reserve(text.segments.size());
    for (const PreparedSegment& s : text.segments)
        values.push_back(s.kind == TextSegment::Kind::Literal ? QVariant(s.literal)
                                                              : valueOf(s, context));
    return values;
}
