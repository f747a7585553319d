#include "ColumnFit.h"

#include "common/Windows1252.h"

namespace ColumnFit {

namespace {

// The position of the first character the character set lacks, or -1. Character sets
// without a limit of their own (UTF8, NONE, OCTETS) hold everything.
qsizetype firstOutside(const QString& charset, QStringView text) {
    if (charset == u"WIN1252")
        return firstOutsideWindows1252(text);
    const char16_t last = charset == u"ISO8859_1" ? 0xFF : charset == u"ASCII" ? 0x7F : 0xFFFF;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > last || (last < 0xFFFF && text[i].isSurrogate()))
            return i;
    }
    return -1;
}

// Characters as the database counts them: a pair of surrogates is one.
qsizetype characterCount(QStringView text) {
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

QString quoted(QStringView text) {
    return u'"' + text.toString() + u'"';
}

} // namespace

QString whyNotStorable(const ColumnInfo& column, QStringView text) {
    const qsizetype outside = firstOutside(column.charset, text);
    if (outside >= 0) {
        const qsizetype width = text[outside].isHighSurrogate() ? 2 : 1;
        return QStringLiteral("il carattere \"%1\" di %2 non si può registrare")
            .arg(text.sliced(outside, std::min(width, text.size() - outside)), quoted(text));
    }
    if (column.length <= 0)
        return QString();
    const qsizetype characters = characterCount(text);
    // Blanks beyond the end are dropped by the database without loss.
    qsizetype blanks = 0;
    while (blanks < text.size() && text[text.size() - 1 - blanks] == u' ')
        ++blanks;
    if (characters - blanks <= column.length)
        return QString();
    return QStringLiteral("%1 è troppo lungo: %2 caratteri, al massimo %3")
        .arg(quoted(text))
        .arg(characters - blanks)
        .arg(column.length);
}

std::vector<Misfit> misfits(const QVariantMap& params, const ColumnKinds::TableColumns& columns) {
    std::vector<Misfit> found;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString || it.value().isNull())
            continue;
        const auto column = columns.constFind(it.key());
        if (column == columns.cend())
            continue;
        QString reason = whyNotStorable(*column, it.value().toString());
        if (!reason.isEmpty())
            found.push_back({it.key(), std::move(reason)});
    }
    return found;
}

} // namespace ColumnFit
