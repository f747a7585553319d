#include "CsvReader.h"

#include "ImportTextFile.h"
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

// Where a record's field ends the record: at the first line end, unless the field began
// with a double quote that is still open and closes further on (a spreadsheet writes an
// address of two lines so); a quote that never closes leaves the lines as they are.
template <typename Char> class RecordSplitter {
public:
    RecordSplitter(const Char* begin, const Char* end)
        : m_begin(begin), m_end(end), m_lastQuote(lastQuote(begin, end)) {}

    GridTable split() {
        GridTable::Builder builder;
        builder.reserveText(m_end - m_begin); // the cells' text is never longer than the file's
        // Every cell but a record's first follows a separator: a count that spares regrowth.
        builder.reserveCells(std::count(m_begin, m_end, u';') + std::count(m_begin, m_end, u'\n') +
                             1);
        int columns = 1;
        int line = 1;
        for (const Char* p = m_begin; p < m_end;) {
            builder.startRow(line);
            p = splitRecord(builder, p, line);
            columns = std::max(columns, builder.rowWidth());
        }
        return builder.finish(columns);
    }

private:
    static const Char* lastQuote(const Char* begin, const Char* end) {
        for (const Char* p = end; p != begin; --p) {
            if (p[-1] == u'"')
                return p - 1;
        }
        return nullptr;
    }

    // Adds the fields of the record at p; returns where the next record begins.
    const Char* splitRecord(GridTable::Builder& builder, const Char* p, int& line) {
        int column = 0;
        bool insideQuotes = false;
        const Char* fieldStart = p;
        for (; p < m_end; ++p) {
            if (*p == u'"') {
                insideQuotes = !insideQuotes;
            } else if (*p == u';' && !insideQuotes) {
                addField(builder, column++, fieldStart, p);
                fieldStart = p + 1;
            } else if (*p == u'\r' || *p == u'\n') {
                const bool fieldGoesOn = insideQuotes && *fieldStart == u'"' && p < m_lastQuote;
                if (!fieldGoesOn)
                    break;
                p = skipLineEnd(p) - 1;
                ++line;
            }
        }
        addField(builder, column, fieldStart, p);
        ++line;
        return skipLineEnd(p);
    }

    // Past the CR, LF or CR LF at p.
    const Char* skipLineEnd(const Char* p) const {
        if (p < m_end && *p++ == u'\r' && p < m_end && *p == u'\n')
            ++p;
        return p;
    }

    const Char* const m_begin;
    const Char* const m_end;
    const Char* const m_lastQuote; // no line end after it is inside a field
};

template <typename Char> GridTable splitRecords(const Char* begin, const Char* end) {
    return RecordSplitter<Char>(begin, end).split();
}

} // namespace

GridTable readCsvText(QStringView text) {
    return splitRecords(text.data(), text.data() + text.size());
}

GridTable readCsvBytes(QByteArrayView bytes) {
    switch (importTextEncoding(bytes)) {
    case ImportTextEncoding::ByteOrderMark:
        return readCsvText(decodeTextFile(QByteArray::fromRawData(bytes.data(), bytes.size())));
    case ImportTextEncoding::Utf8:
        // Plain ASCII is the same in both; only other text needs decoding first.
        if (std::any_of(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; }))
            return readCsvText(QString::fromUtf8(bytes));
        break;
    case ImportTextEncoding::Windows1252:
        break;
    }
    return splitRecords(bytes.data(), bytes.data() + bytes.size());
}

GridTable readCsvFile(const QString& path) {
    return readCsvBytes(readImportFileBytes(path));
}
