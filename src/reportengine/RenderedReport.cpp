/*
 * Turns a rendered report into text and searches its texts: dump writes each page's primitives
 * through describe, and find scans pages and items in order from a starting point for the first
 * text primitive that contains a string.
 */
#include "RenderedReport.h"

namespace {

// One decimal, rounded, so 12.34 mm prints as "12.3"; the dump then does not change with tiny
// differences in position.
QString mm(double value) {
    return QString::number(value, 'f', 1);
}

QString describe(const Primitive& p) {
    static const char* const kinds[] = {"text", "line", "rect", "image"};
    QString line = QStringLiteral("%1 %2,%3 %4x%5")
                       .arg(QLatin1String(kinds[int(p.kind)]), mm(p.rect.x()), mm(p.rect.y()),
                            mm(p.rect.width()), mm(p.rect.height()));
    if (p.kind == Primitive::Kind::Text)
        line += QStringLiteral(" \"%1\"").arg(p.text);
    return line;
}

} // namespace

QString RenderedReport::dump() const {
    QString out;
    for (int i = 0; i < pageCount(); ++i) {
        out += QStringLiteral("page %1\n").arg(i + 1);
        for (const Primitive& p : pages[size_t(i)].items)
            out += QStringLiteral("  ") + describe(p) + u'\n';
    }
    return out;
}

std::pair<int, int> RenderedReport::find(const QString& text, int fromPage, int fromItem) const {
    for (int page = std::max(fromPage, 0); page < pageCount(); ++page) {
        const std::vector<Primitive>& items = pages[size_t(page)].items;
        // Only the starting page begins at fromItem. Later pages start at their first item, and a
        // negative fromPage or fromItem counts as zero.
        for (int i = page == fromPage ? std::max(fromItem, 0) : 0; i < int(items.size()); ++i) {
            if (items[size_t(i)].kind == Primitive::Kind::Text &&
                items[size_t(i)].text.contains(text, Qt::CaseInsensitive))
                return {page, i};
        }
    }
    return {-1, -1};
}
