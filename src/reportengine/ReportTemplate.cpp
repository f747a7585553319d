/*
 * Holds the table of band kinds with their file names and captions, page sizing from the paper
 * name and orientation, and lookups on a template's bands. datasetNames gathers every dataset a
 * template uses, from each band's own dataset, its condition and its text objects, by parsing them
 * with the report expression parser; an expression that fails to parse throws from there. blank
 * builds a starter template of a page header, a master band on ISC and a page footer.
 */
#include "ReportTemplate.h"

#include "ReportExpression.h"

#include <algorithm>

namespace {

struct BandKindInfo {
    BandKind kind;
    const char* name;
    const char* caption;
};

// infoOf indexes this table by int(kind), so its rows must follow the order of the BandKind
// enumerators. The names are the ones a template file uses; the captions are shown to the user.
const BandKindInfo kBandKinds[] = {
    {BandKind::ReportTitle, "reportTitle", "Titolo del report"},
    {BandKind::PageHeader, "pageHeader", "Intestazione di pagina"},
    {BandKind::ColumnHeader, "columnHeader", "Intestazione di colonna"},
    {BandKind::GroupHeader, "groupHeader", "Intestazione di gruppo"},
    {BandKind::MasterData, "masterData", "Dati principali"},
    {BandKind::DetailData, "detailData", "Dati di dettaglio"},
    {BandKind::GroupFooter, "groupFooter", "Piede di gruppo"},
    {BandKind::ColumnFooter, "columnFooter", "Piede di colonna"},
    {BandKind::PageFooter, "pageFooter", "Piè di pagina"},
    {BandKind::ReportSummary, "reportSummary", "Riepilogo del report"},
};

const BandKindInfo& infoOf(BandKind kind) {
    return kBandKinds[int(kind)];
}

// Names are added in the order they first appear, each only once. They are already upper case,
// because the parser upper-cases datasets.
void collectDatasets(const QString& text, QStringList& names) {
    for (const TextSegment& s : parseReportText(text)) {
        if (!s.dataset.isEmpty() && !names.contains(s.dataset))
            names << s.dataset;
    }
}

} // namespace

// Every other property keeps its default.
ReportObject ReportObject::makeText(const QRectF& geometry, const QString& text) {
    ReportObject object;
    object.kind = Kind::Text;
    object.geometry = geometry;
    object.text = text;
    return object;
}

// Custom has no entry in paperSize; its size comes from customSize.
const QStringList& ReportPage::paperNames() {
    static const QStringList names = {QStringLiteral("A3"),    QStringLiteral("A4"),
                                      QStringLiteral("A5"),    QStringLiteral("Letter"),
                                      QStringLiteral("Legal"), QStringLiteral("Custom")};
    return names;
}

// Sizes are portrait width by height in millimetres. Names are matched with case. Any other name,
// Custom included, gives an empty QSizeF.
QSizeF ReportPage::paperSize(const QString& paper) {
    static const std::pair<const char*, QSizeF> sizes[] = {{"A3", {297, 420}},
                                                           {"A4", {210, 297}},
                                                           {"A5", {148, 210}},
                                                           {"Letter", {215.9, 279.4}},
                                                           {"Legal", {215.9, 355.6}}};
    for (const auto& [name, size] : sizes) {
        if (paper == QLatin1String(name))
            return size;
    }
    return QSizeF();
}

// Landscape swaps the two sides: A4 becomes 297 × 210.
QSizeF ReportPage::size() const {
    const QSizeF portrait = paper == QLatin1String("Custom") ? customSize : paperSize(paper);
    return orientation == Orientation::Landscape ? portrait.transposed() : portrait;
}

// The page less its margins. For example, A4 with left and right margins of 20 and 10 gives a
// width of 180.
QRectF ReportPage::contentRect() const {
    const QSizeF s = size();
    return QRectF(marginLeft, marginTop, s.width() - marginLeft - marginRight,
                  s.height() - marginTop - marginBottom);
}

// Returns the first band of that kind, or null. The pointer points into bands and is valid only
// until bands changes.
const ReportBand* ReportTemplate::band(BandKind kind) const {
    const auto it = std::find_if(bands.begin(), bands.end(),
                                 [kind](const ReportBand& b) { return b.kind == kind; });
    return it == bands.end() ? nullptr : &*it;
}

std::vector<const ReportBand*> ReportTemplate::bandsOf(BandKind kind) const {
    std::vector<const ReportBand*> found;
    for (const ReportBand& b : bands) {
        if (b.kind == kind)
            found.push_back(&b);
    }
    return found;
}

// A stable sort puts the bands in BandKind order and keeps bands of the same kind, such as several
// group headers, in their relative order.
void ReportTemplate::sortBands() {
    std::stable_sort(bands.begin(), bands.end(), [](const ReportBand& a, const ReportBand& b) {
        return int(a.kind) < int(b.kind);
    });
}

// The band's own dataset is upper-cased before it is compared, so "isc" and "ISC" count once. A
// condition or text that fails to parse throws from parseReportText.
QStringList ReportTemplate::datasetNames() const {
    QStringList names;
    for (const ReportBand& b : bands) {
        if (!b.dataset.isEmpty() && !names.contains(b.dataset.toUpper()))
            names << b.dataset.toUpper();
        collectDatasets(b.condition, names);
        for (const ReportObject& o : b.objects) {
            if (o.kind == ReportObject::Kind::Text)
                collectDatasets(o.text, names);
        }
    }
    return names;
}

// Uses the default page, and the header and footer texts span the full content width.
ReportTemplate ReportTemplate::blank() {
    ReportTemplate t;
    const double width = t.page.contentRect().width();
    const auto band = [](BandKind kind, double height) {
        ReportBand b;
        b.kind = kind;
        b.height = height;
        return b;
    };
    ReportBand header = band(BandKind::PageHeader, 10);
    header.objects.push_back(
        ReportObject::makeText({0, 0, width, 6}, QStringLiteral("Nuovo report")));
    header.objects.back().bold = true;
    ReportBand data = band(BandKind::MasterData, 6);
    data.dataset = QStringLiteral("ISC");
    ReportBand footer = band(BandKind::PageFooter, 6);
    footer.objects.push_back(
        ReportObject::makeText({0, 0, width, 5}, QStringLiteral("Pagina [Page] di [TotalPages]")));
    footer.objects.back().align = HAlign::Right;
    t.bands = {header, data, footer};
    return t;
}

QString bandKindName(BandKind kind) {
    return QLatin1String(infoOf(kind).name);
}

// The match is exact and case-sensitive. On false, kind is left unchanged.
bool bandKindFromName(const QString& name, BandKind& kind) {
    for (const BandKindInfo& info : kBandKinds) {
        if (name == QLatin1String(info.name)) {
            kind = info.kind;
            return true;
        }
    }
    return false;
}

QString bandKindCaption(BandKind kind) {
    return QString::fromUtf8(infoOf(kind).caption);
}

// Group headers and group footers may appear more than once; every other kind appears at most
// once.
bool isSingleBand(BandKind kind) {
    return kind != BandKind::GroupHeader && kind != BandKind::GroupFooter;
}
