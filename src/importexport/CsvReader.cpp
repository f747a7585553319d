#include "CsvReader.h"

#include "ImportTextFile.h"
#include "TextLines.h"
#include "common/TextFile.h"
#include "common/Windows1252.h"

#include <algorithm>
#include <array>

namespace {

using Windows1252Table = std::array<char16_t, 256>;

// Every byte's character, taken once from the shared decoder.
const Windows1252Table& windows1252Table() {
    static const Windows1252Table table = [] {
        QByteArray bytes(256, '\0');
        for (int b = 0; b < 256; ++b)
            bytes[b] = char(b);
        const QString decoded = decodeWindows1252(bytes);
        Windows1252Table characters{};
        for (int b = 0; b < 256; ++b)
            characters[size_t(b)] = decoded[b].unicode();
        return characters;
    }();
    return table;
}

void appendText(GridTable::Builder& builder, const QChar* first, const QChar* last) {
    builder.appendToCell(QStringView(first, last));
}

// Windows-1252 bytes are decoded straight into the grid's text.
void appendText(GridTable::Builder& builder, const char* first, const char* last) {
    const Windows1252Table& table = windows1252Table();
    QChar* out = builder.appendSpace(last - first);
    for (; first != last; ++first)
        *out++ = QChar(table[static_cast<unsigned char>(*first)]);
}

// Adds one field to the row; a field that begins with a double quote is unquoted.
template <typename Char>
void addField(GridTable::Builder& builder, int column, const Char* first, const Char* last) {
    builder.beginCell(column);
    if (first == last || *first != u'"') {
        appendText(builder, first, last);
        builder.endCell();
        return;
    }
    const Char* runStart = ++first;
    for (const Char* p = first; p != last; ++p) {
        if (*p != u'"')
            continue;
        appendText(builder, runStart, p);
        if (p + 1 != last && p[1] == u'"') {
            appendText(builder, p, p + 1);
            runStart = ++p + 1;
            continue;
        }
        builder.endCell(); // the closing quote: what follows it is dropped
        return;
    }
    appendText(builder, runStart, last); // no closing quote: keep the rest
    builder.endCell();
}

template <typename Char> GridTable splitLines(const Char* begin, const Char* end) {
    GridTable::Builder builder;
    builder.reserveText(end - begin); // the cells' text is never longer than the file's
    // Every cell but a line's first follows a separator: a count that spares regrowth.
    builder.reserveCells(std::count(begin, end, u';') + std::count(begin, end, u'\n') + 1);
    int columns = 1;
    forEachLine(begin, end, [&](const Char* first, const Char* last) {
        builder.startRow();
        int column = 0;
        bool insideQuotes = false;
        const Char* fieldStart = first;
        for (const Char* p = first; p != last; ++p) {
            if (*p == u'"') {
                insideQuotes = !insideQuotes;
            } else if (*p == u';' && !insideQuotes) {
                addField(builder, column++, fieldStart, p);
                fieldStart = p + 1;
            }
        }
        addField(builder, column, fieldStart, last);
        columns = std::max(columns, builder.rowWidth());
    });
    return builder.finish(columns);
}

} // namespace

GridTable readCsvText(QStringView text) {
    return splitLines(text.data(), text.data() + text.size());
}

GridTable readCsvBytes(QByteArrayView bytes) {
    if (!isWindows1252Text(bytes))
        return readCsvText(decodeTextFile(QByteArray::fromRawData(bytes.data(), bytes.size())));
    return splitLines(bytes.data(), bytes.data() + bytes.size());
}

GridTable readCsvFile(const QString& path) {
    GridTable table;
    withImportFileBytes(path, [&](QByteArrayView bytes) { table = readCsvBytes(bytes); });
    return table;
}
