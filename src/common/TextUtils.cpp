/*
 * Helpers for splitting delimited text and for stripping a menu accelerator mark.
 */
#include "TextUtils.h"

void ParseDelimited(QStringList& lines, const QString& text, const QString& delimiter) {
    lines.clear();
    // An empty delimiter keeps the whole text as one line.
    if (delimiter.isEmpty()) {
        lines << text;
        return;
    }
    lines = text.split(delimiter, Qt::KeepEmptyParts);
}

QString RemoveAmpersand(const QString& text) {
    QString result = text;
    const qsizetype at = result.indexOf(u'&');
    if (at >= 0)
        result.remove(at, 1);
    return result;
}
