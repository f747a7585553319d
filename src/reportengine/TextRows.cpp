/*
 * Groups a page's non-empty text primitives into rows. Texts are stably sorted by top. A text
 * starts a new row when its top lies more than kRowTolerance below the top of the current row's
 * first text. Each row is then stably sorted by left edge, so texts with equal coordinates keep
 * their page order.
 */
#include "TextRows.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRowTolerance = 0.5;

} // namespace

std::vector<TextRow> textRows(const RenderedPage& page) {
    std::vector<const Primitive*> texts;
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Kind::Text && !p.text.isEmpty())
            texts.push_back(&p);
    }
    std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
        return a->rect.top() < b->rect.top();
    });
    std::vector<TextRow> rows;
    for (const Primitive* text : texts) {
        // The tolerance is measured from the row's first top, not from the previous text: tops
        // 10.0, 10.4 and 10.8 give rows {10.0, 10.4} and {10.8}.
        if (rows.empty() || text->rect.top() - rows.back().top > kRowTolerance)
            rows.push_back({text->rect.top(), {}});
        rows.back().texts.push_back(text);
    }
    for (TextRow& row : rows) {
        std::stable_sort(
            row.texts.begin(), row.texts.end(),
            [](const Primitive* a, const Primitive* b) { return a->rect.left() < b->rect.left(); });
    }
    return rows;
}
