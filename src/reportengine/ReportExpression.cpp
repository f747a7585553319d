/*
 * Splits a report text into literal runs and bracketed expressions. Each expression is tried in
 * turn as a variable ([Page], [Date]…), as an aggregate call such as SUM(DS."F", group), and
 * finally as a field reference DS."F". Anything else throws a ReportError that quotes the
 * expression and gives the reason. "[[" stands for a literal "[", and neighbouring literal pieces
 * are merged into a single segment.
 */
#include "ReportExpression.h"

#include "ReportError.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

using Kind = TextSegment::Kind;
using Function = TextSegment::Function;
using Range = TextSegment::Range;

// Every parse error carries the expression as written, so the message points to the bracket at
// fault.
ReportError badExpression(const QString& expression, const QString& why) {
    return ReportError(QStringLiteral("Espressione non valida [%1]: %2.").arg(expression, why));
}

// Matches the whole name, ignoring case: "page" and "TotalPages" both match. Only kind is set; the
// other fields keep their defaults.
bool parseVariable(const QString& name, TextSegment& segment) {
    static const std::pair<const char*, Kind> variables[] = {{"PAGE", Kind::Page},
                                                             {"TOTALPAGES", Kind::TotalPages},
                                                             {"DATE", Kind::Date},
                                                             {"TIME", Kind::Time},
                                                             {"LINE", Kind::Line}};
    for (const auto& [text, kind] : variables) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            segment.kind = kind;
            return true;
        }
    }
    return false;
}

// DS."FIELD", or DS alone when allowed (COUNT of rows).
bool parseReference(const QString& text, bool datasetAlone, TextSegment& segment) {
    // An identifier, optionally followed by a dot and a non-empty quoted field with no quotes
    // inside, with spaces allowed around each part. For ` isc . "Cogn" ` this gives dataset ISC
    // and field Cogn, since the field keeps its case.
    static const QRegularExpression reference(
        QStringLiteral(R"re(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?:\.\s*"([^"]+)")?\s*$)re"));
    const QRegularExpressionMatch m = reference.match(text);
    // A dataset with no field is accepted only when the caller allows it. Its field then stays
    // empty.
    if (!m.hasMatch() || (!datasetAlone && !m.hasCaptured(2)))
        return false;
    segment.dataset = m.captured(1).toUpper();
    segment.field = m.captured(2);
    return true;
}

// The function name is matched without regard to case. An unknown name throws. Only COUNT may name
// a bare dataset; every other function needs a field.
void parseAggregate(const QString& expression, const QRegularExpressionMatch& call,
                    TextSegment& segment) {
    static const std::pair<const char*, Function> functions[] = {
        {"SUM", Function::Sum}, {"COUNT", Function::Count}, {"AVG", Function::Avg},
        {"MIN", Function::Min}, {"MAX", Function::Max},     {"PERCENT", Function::Percent}};
    const QString name = call.captured(1).toUpper();
    const auto function =
        std::find_if(std::begin(functions), std::end(functions),
                     [&](const auto& f) { return name == QLatin1String(f.first); });
    if (function == std::end(functions))
        throw badExpression(expression, QStringLiteral("funzione sconosciuta %1").arg(name));
    segment.kind = Kind::Aggregate;
    segment.function = function->second;
    if (!parseReference(call.captured(2), segment.function == Function::Count, segment)) {
        throw badExpression(expression,
                            QStringLiteral("serve un campo nella forma DATASET.\"CAMPO\""));
    }
    // The optional third argument picks the rows to aggregate; case and spaces are ignored. For
    // SUM(ISC."IMP", Group) the range is Group. Leaving it out gives Auto.
    const QString range = call.captured(3).trimmed().toLower();
    if (range.isEmpty())
        segment.range = Range::Auto;
    else if (range == QLatin1String("report"))
        segment.range = Range::Report;
    else if (range == QLatin1String("group"))
        segment.range = Range::Group;
    else if (range == QLatin1String("page"))
        segment.range = Range::Page;
    else
        throw badExpression(expression, QStringLiteral("ambito sconosciuto %1").arg(range));
}

// The call pattern is a name of letters, then a lazily matched argument, then an optional final
// part that holds no comma or bracket, then ")". For SUM(ISC."A", page), capture 2 is ISC."A" and
// capture 3 is " page". Variables are tried first, so a variable name never reaches the other
// forms.
TextSegment parseExpression(const QString& expression) {
    static const QRegularExpression call(
        QStringLiteral(R"(^\s*([A-Za-z]+)\s*\((.*?)(?:,([^,()]*))?\)\s*$)"));
    TextSegment segment;
    if (parseVariable(expression.trimmed(), segment))
        return segment;
    // A text shaped like a call is always handled as one: an unknown function name throws here and
    // is never retried as a field.
    if (const QRegularExpressionMatch m = call.match(expression); m.hasMatch()) {
        parseAggregate(expression, m, segment);
        return segment;
    }
    if (parseReference(expression, false, segment)) {
        segment.kind = Kind::Field;
        return segment;
    }
    throw badExpression(expression, QStringLiteral("non è un campo, una variabile o una funzione"));
}

// Empty pieces are skipped and adjacent literals are joined, so "a[[b" yields the single literal
// "a[b".
void appendLiteral(std::vector<TextSegment>& segments, const QString& text) {
    if (text.isEmpty())
        return;
    if (!segments.empty() && segments.back().kind == Kind::Literal) {
        segments.back().literal += text;
        return;
    }
    TextSegment literal;
    literal.literal = text;
    segments.push_back(std::move(literal));
}

} // namespace

// Scans from one "[" to the next. A "]" outside brackets needs no escape and stays literal text.
std::vector<TextSegment> parseReportText(const QString& text) {
    std::vector<TextSegment> segments;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'[', from);
        if (open < 0) {
            appendLiteral(segments, text.mid(from));
            break;
        }
        appendLiteral(segments, text.mid(from, open - from));
        if (open + 1 < text.size() && text[open + 1] == u'[') {
            appendLiteral(segments, QStringLiteral("["));
            from = open + 2;
            continue;
        }
        // A field name may hold "]" inside its quotes.
        qsizetype close = open + 1;
        bool quoted = false;
        // Quotes switch a flag, so a "]" inside them does not close the expression: [ISC."a]b"]
        // closes at its last bracket.
        while (close < text.size() && (quoted || text[close] != u']')) {
            if (text[close] == u'"')
                quoted = !quoted;
            ++close;
        }
        // The message shows up to 40 characters from the unclosed "[".
        if (close >= text.size()) {
            throw ReportError(QStringLiteral("Espressione non chiusa: manca \"]\" dopo \"%1\".")
                                  .arg(text.mid(open, 40)));
        }
        // The brackets themselves are not passed on; the expression parser sees only what lies
        // between them.
        segments.push_back(parseExpression(text.mid(open + 1, close - open - 1)));
        from = close + 1;
    }
    return segments;
}

// Builds the form that parseReference reads back: ISC and COGN give ISC."COGN".
QString fieldReference(const QString& dataset, const QString& field) {
    return QStringLiteral("%1.\"%2\"").arg(dataset, field);
}
