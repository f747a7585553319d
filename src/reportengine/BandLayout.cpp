/*
 * Lays out one printing of a band. layOutBand turns each prepared object into a primitive at its
 * designed place and evaluates its text for the current context; a text that needs page data is
 * set aside as waiting instead. For bands that may resize, fittedHeight gives each text the height
 * it needs, and the difference from the design height is its growth. shifts then moves every
 * object down by what the lowest objects above it, in the same horizontal span, moved and grew.
 * Finally the band's height follows the change in its lowest bottom.
 */
#include "BandLayout.h"

#include "ReportFonts.h"

#include <algorithm>

namespace {

Primitive::Kind primitiveKind(ReportObject::Kind kind) {
    switch (kind) {
    case ReportObject::Kind::Text:
        return Primitive::Kind::Text;
    case ReportObject::Kind::Line:
        return Primitive::Kind::Line;
    case ReportObject::Kind::Rectangle:
        return Primitive::Kind::Rectangle;
    case ReportObject::Kind::Image:
        return Primitive::Kind::Image;
    }
    // Fallback for a value outside the kinds listed in the switch.
    return Primitive::Kind::Text;
}

// The height a text object takes for its text; its designed height unless it may resize.
double fittedHeight(const PreparedObject& p, const QString& text) {
    const ReportObject& o = *p.object;
    const double design = o.geometry.height();
    // A deferred text has no final text yet, so it keeps its designed height.
    if (p.text.deferred || !(o.canGrow || o.canShrink))
        return design;
    const double needed = ReportFonts::textHeight(*p.metrics, text, o.geometry.width(), o.wordWrap);
    // canGrow only lets the height rise, and canShrink only lets it fall. With a design height of
    // 10 mm, a need of 14 mm gives 14 only if canGrow is set, and a need of 6 mm gives 6 only if
    // canShrink is set.
    if ((o.canGrow && needed > design) || (o.canShrink && needed < design))
        return needed;
    return design;
}

// How far each object moves: as far as the lowest objects above it in its own span across
// the band moved and grew (or shrank), so that a column of objects follows its top one.
std::vector<double> shifts(const PreparedBand& band, const std::vector<double>& growth) {
    const size_t n = band.objects.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    const auto box = [&](size_t i) { return band.objects[i].object->geometry.normalized(); };
    // Sorting by top means each object looks only at objects handled before it, whose shifts are
    // already final; the stable sort keeps equal tops in band order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return box(a).top() < box(b).top(); });
    std::vector<double> shift(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const size_t j = order[k];
        const QRectF below = box(j);
        // -1e9 lies below every real bottom, so the first qualifying object above always becomes
        // the lowest.
        double lowest = -1e9;
        double moved = 0;
        for (size_t m = 0; m < k; ++m) {
            const size_t i = order[m];
            const QRectF above = box(i);
            // Spans overlap only when they share some horizontal extent; objects that merely touch
            // at an edge do not.
            const bool sameSpan = above.left() < below.right() && below.left() < above.right();
            if (!sameSpan || above.bottom() > below.top() + 1e-9)
                continue;
            // A strictly lower bottom replaces the candidate, and bottoms equal within 1e-9 keep
            // the larger push. Example: objects above end at 20 mm (moved 3) and 30 mm (moved 1);
            // the one ending at 30 wins, so the shift is 1.
            if (above.bottom() > lowest + 1e-9) {
                lowest = above.bottom();
                moved = shift[i] + growth[i];
            } else if (above.bottom() > lowest - 1e-9) {
                moved = std::max(moved, shift[i] + growth[i]);
            }
        }
        // An object with nothing above it in its span keeps a shift of 0.
        shift[j] = moved;
    }
    return shift;
}

} // namespace

BandInstance layOutBand(const PreparedBand& band, const ReportTexts& texts,
                        const TextContext& context) {
    BandInstance instance;
    instance.height = band.band->height;
    const size_t n = band.objects.size();
    instance.items.reserve(n);
    std::vector<double> growth(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const PreparedObject& p = band.objects[i];
        Primitive item;
        item.kind = primitiveKind(p.object->kind);
        item.rect = p.object->geometry;
        item.source = p.object;
        item.image = p.image;
        if (p.object->kind == ReportObject::Kind::Text) {
            if (p.text.deferred) {
                // The pieces are filled in once the page count or the page's rows are known. i is
                // also the primitive's index in items, because each object pushes exactly one
                // item.
                instance.waiting.push_back(
                    {int(i), texts.evaluatePieces(p.text, context), &p.text.format});
            } else if (p.text.single >= 0) {
                item.text = texts.evaluate(p.text, context, &item.value);
                // Only a non-null single value gets the format mask.
                if (!item.value.isNull())
                    item.mask = ReportTexts::singleFormat(p.text).mask();
            } else {
                item.text = texts.evaluate(p.text, context);
            }
            // growth is negative when a text shrinks, and it pulls the objects below it up.
            if (band.resizes) {
                item.rect.setHeight(fittedHeight(p, item.text));
                growth[i] = item.rect.height() - p.object->geometry.height();
            }
        }
        instance.items.push_back(std::move(item));
    }
    // Bands that cannot resize keep their designed height and places.
    if (!band.resizes)
        return instance;

    const std::vector<double> shift = shifts(band, growth);
    double designExtent = 0;
    double extent = 0;
    for (size_t i = 0; i < n; ++i) {
        instance.items[i].rect.translate(0, shift[i]);
        designExtent =
            std::max(designExtent, band.objects[i].object->geometry.normalized().bottom());
        extent = std::max(extent, instance.items[i].rect.normalized().bottom());
    }
    // change compares the lowest bottom before and after the shifts. For example, a text at the
    // bottom that grows by 5 mm raises extent by 5, so the band grows by 5.
    const double change = extent - designExtent;
    // A band grows whenever its content does but shrinks only when canShrink is set; its height
    // never goes below 0.
    if (change > 0 || band.band->canShrink)
        instance.height = std::max(0.0, instance.height + change);
    return instance;
}
