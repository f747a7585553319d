#pragma once

#include <QStringView>

// Calls line(first, last) for every line of the characters (QChar or bytes) from p to end.
// A line ends at CR, LF or CR LF; a last line without an end counts, an empty text has no
// lines.
template <typename Char, typename LineFn>
void forEachLine(const Char* p, const Char* const end, LineFn&& line) {
    while (p < end) {
        const Char* start = p;
        while (p < end && *p != u'\r' && *p != u'\n')
            ++p;
        line(start, p);
        if (p == end)
            break;
        if (*p++ == u'\r' && p < end && *p == u'\n')
            ++p;
    }
}

// The same for a text, with each line as a view.
template <typename LineFn> void forEachLine(QStringView text, LineFn&& line) {
    forEachLine(text.data(), text.data() + text.size(),
                [&](const QChar* first, const QChar* last) { line(QStringView(first, last)); });
}
