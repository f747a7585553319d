/*
 * Resolves the segments parsed from a report text once, turning dataset and field names into
 * pointers and column indexes and fixing each aggregate's scope. It then evaluates the prepared
 * text for each printed row through a TextContext. Segments that need the page number, the page
 * count or the page's rows come back as waiting pieces rather than text, and their prepared text
 * is marked deferred. Unknown names raise ReportError during preparation, before anything is
 * printed.
 */
#include "ReportTexts.h"

#include "ReportData.h"
#include "ReportError.h"
#include "data/Dataset.h"

ReportTexts::ReportTexts(const ReportData& data, const QDateTime& runTime)
    : m_data(data), m_runTime(runTime) {}

// Throws ReportError naming the missing dataset instead of returning null, so callers always get a
// usable reference.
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
        // A segment without a dataset keeps a null dataset and column -1. One with a dataset but
        // no field keeps column -1, which stands for a row count.
        if (!s.dataset.isEmpty()) {
            p.dataset = &dataset(s.dataset);
            p.column = s.field.isEmpty() ? -1 : column(*p.dataset, s.field);
        }
        if (s.kind == TextSegment::Kind::Aggregate) {
            switch (s.range) {
            // Example: in a group band (autoScope Group), a SUM over the band's own detail dataset
            // becomes Details, while a SUM over any other dataset stays Group. In other bands,
            // autoScope is used as given.
            case TextSegment::Range::Auto:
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
            // Each page aggregate takes the next index into m_pageAggregates, and its waiting
            // piece later carries that index. Preparing the same text twice registers it twice.
            if (p.scope == AggregateScope::Page) {
                p.pageAggregate = int(m_pageAggregates.size());
                m_pageAggregates.push_back({p.dataset, p.column, p.function});
            }
        }
        prepared.deferred = prepared.deferred || s.kind == TextSegment::Kind::Page ||
                            s.kind == TextSegment::Kind::TotalPages ||
                            p.scope == AggregateScope::Page;
        prepared.segments.push_back(std::move(p));
    }
    return prepared;
}

QVariant ReportTexts::fieldValue(const PreparedSegment& segment, const TextContext& context) {
    // Gives a null value for a segment without a dataset or field, for an inactive dataset, and
    // when the context has no current row of it (a negative RowId).
    if (!segment.dataset || segment.column < 0 || !segment.dataset->isActive())
        return QVariant();
    const RowId row = context.rowOf(*segment.dataset);
    return row < 0 ? QVariant() : segment.dataset->rowValue(row, segment.column);
}

TextPiece ReportTexts::evaluateSegment(const PreparedSegment& s, const ValueFormat& format,
                                       const TextContext& context) const {
    using Kind = TextSegment::Kind;
    switch (s.kind) {
    case Kind::Literal:
        return TextPiece::ready(s.literal);
    case Kind::Field:
        return TextPiece::ready(format.format(fieldValue(s, context)));
    case Kind::Page:
        return TextPiece::waiting(TextPiece::Kind::Page);
    case Kind::TotalPages:
        return TextPiece::waiting(TextPiece::Kind::TotalPages);
    case Kind::Date:
        // Dates go through the text's format, so a date: mask applies here. Times ignore the
        // format and always print hours and minutes.
        return TextPiece::ready(format.format(m_runTime.date()));
    case Kind::Time:
        return TextPiece::ready(m_runTime.time().toString(QStringLiteral("HH:mm")));
    case Kind::Line:
        return TextPiece::ready(QString::number(context.line()));
    case Kind::Aggregate:
        // A page aggregate waits for the complete page. For PERCENT, the printed row's own value
        // is read now and carried in the piece.
        if (s.scope == AggregateScope::Page) {
            return TextPiece::waiting(
                TextPiece::Kind::PageAggregate, s.pageAggregate,
                s.function == TextSegment::Function::Percent ? fieldValue(s, context) : QVariant());
        }
        return TextPiece::ready(format.format(context.aggregate(s)));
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

// Waiting pieces have empty text, so a deferred text evaluated here prints nothing in place of
// [Page], [TotalPages] or a page aggregate.
QString ReportTexts::evaluate(const PreparedText& text, const TextContext& context) const {
    QString out;
    for (const PreparedSegment& s : text.segments)
        out += evaluateSegment(s, text.format, context).text;
    return out;
}
