#include "BandSplit.h"

#include "ReportFonts.h"

#include <algorithm>

namespace {

constexpr double kTolerance = 1e-6;

// An object that crosses the cut and is divided there: a rectangle, or a text.
struct Division {
    size_t item;
    qsizetype length; // a text's characters that stay above the cut
};

bool isWaiting(const BandInstance& band, size_t item) {
    return std::any_of(band.waiting.begin(), band.waiting.end(),
                       [item](const WaitingText& w) { return size_t(w.item) == item; });
}

// The characters of a text that fit above the cut; 0 when the text cannot be divided there.
qsizetype fittingPart(const BandInstance& band, size_t item, double cut) {
    const Primitive& p = band.items[item];
    if (p.kind != Primitive::Kind::Text || p.text.isEmpty() || isWaiting(band, item))
        return 0;
    const ReportObject& o = *p.source;
    const qsizetype length = ReportFonts::fittingLength(
        ReportFonts::font(o), p.text, p.rect.width(), o.wordWrap, cut - p.rect.top());
    return length < p.text.size() ? length : 0;
}

// Moves the cut up above every object that crosses it and cannot be divided; the rectangles
// and texts that still cross it are divided there.
double settleCut(const BandInstance& band, double cut, std::vector<Division>& divisions) {
    for (bool moved = true; moved;) {
        moved = false;
        divisions.clear();
        for (size_t i = 0; i < band.items.size() && !moved; ++i) {
            const QRectF box = band.items[i].rect.normalized();
            if (box.top() >= cut - kTolerance || box.bottom() <= cut + kTolerance)
                continue;
            if (band.items[i].kind == Primitive::Kind::Rectangle) {
                divisions.push_back({i, 0});
            } else if (const qsizetype length = fittingPart(band, i, cut)) {
                divisions.push_back({i, length});
            } else {
                cut = box.top();
                moved = true;
            }
        }
    }
    return cut;
}

} // namespace

std::optional<SplitBand> splitBand(const BandInstance& band, double cut) {
    std::vector<Division> divisions;
    cut = settleCut(band, cut, divisions);
    const size_t n = band.items.size();
    std::vector<bool> divided(n, false);
    std::vector<qsizetype> textAbove(n, 0);
    std::vector<double> restHeight(n, 0);
    // What the rest of a divided text needs beyond the room it had below the cut: the objects
    // under it, and the frames around it, grow or move down as much.
    double extra = 0;
    double textBottom = 1e9;
    for (const Division& d : divisions) {
        const Primitive& p = band.items[d.item];
        divided[d.item] = true;
        textAbove[d.item] = d.length;
        restHeight[d.item] = p.rect.bottom() - cut;
        if (p.kind != Primitive::Kind::Text)
            continue;
        const double needed = ReportFonts::textHeight(
            ReportFonts::font(*p.source), p.text.mid(d.length), p.rect.width(), p.source->wordWrap);
        restHeight[d.item] = std::max(restHeight[d.item], needed);
        extra = std::max(extra, needed - (p.rect.bottom() - cut));
        textBottom = std::min(textBottom, p.rect.bottom());
    }
    SplitBand split;
    split.head.height = cut;
    std::vector<int> headIndex(n, -1);
    std::vector<int> restIndex(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const Primitive& p = band.items[i];
        const bool under = p.rect.normalized().top() >= textBottom - kTolerance;
        if (divided[i]) {
            Primitive head = p;
            head.rect.setHeight(cut - p.rect.top());
            Primitive rest = p;
            const bool text = p.kind == Primitive::Kind::Text;
            const bool around = !text && p.rect.bottom() >= textBottom - kTolerance;
            rest.rect =
                QRectF(p.rect.left(), 0, p.rect.width(), restHeight[i] + (around ? extra : 0));
            if (text) {
                head.text = p.text.left(textAbove[i]);
                rest.text = p.text.mid(textAbove[i]);
                head.value = rest.value = QVariant();
            }
            headIndex[i] = int(split.head.items.size());
            split.head.items.push_back(std::move(head));
            restIndex[i] = int(split.rest.items.size());
            split.rest.items.push_back(std::move(rest));
        } else if (p.rect.normalized().top() < cut - kTolerance) {
            headIndex[i] = int(split.head.items.size());
            split.head.items.push_back(p);
        } else {
            Primitive rest = p;
            rest.rect.translate(0, -cut + (under ? extra : 0));
            restIndex[i] = int(split.rest.items.size());
            split.rest.items.push_back(std::move(rest));
        }
    }
    if (cut <= kTolerance || split.head.items.empty())
        return std::nullopt;
    double restBottom = 0;
    for (const Primitive& p : split.rest.items)
        restBottom = std::max(restBottom, p.rect.normalized().bottom());
    split.rest.height = std::max(band.height - cut + extra, restBottom);
    for (const WaitingText& w : band.waiting) {
        const bool stays = headIndex[size_t(w.item)] >= 0;
        (stays ? split.head : split.rest)
            .waiting.push_back({stays ? headIndex[size_t(w.item)] : restIndex[size_t(w.item)],
                                w.pieces, w.format});
    }
    return split;
}
