#pragma once

#include <QStringView>

// Calls line(QStringView) for every line of a text. A line ends at CR, LF or CR LF; a last
// line without an end counts, an empty text has no lines.
template <typename LineFn> void forEachLine(QStringView text, LineFn&& line) {
    const QChar* p = text.data();
    const QChar* const end = p + text.size();
    while (p < end) {
        const QChar* start = p;
        while (p < end && *p != u'\r' && *p != u'\n')
            ++p;
        line(QStringView(start, p));
        if (p == end)
            break;
        if (*p++ == u'\r' && p < end && *p == u'\n')
            ++p;
    }
}
