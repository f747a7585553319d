/*
 * Turns the office file's text into a menu list: it splits on any of the three line-break forms,
 * trims each line, drops blank ones and sorts the rest with a case-insensitive collator.
 */
#include "OfficeList.h"

#include "common/TextFile.h"

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>

namespace OfficeList {

QStringList fromText(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak)) {
        if (const QString office = line.trimmed(); !office.isEmpty())
            lines << office;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps duplicates, and lines that differ only in case stay in their file order.
    std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return lines;
}

QStringList read(const QString& path) {
    return fromText(readTextFile(path));
}

} // namespace OfficeList
