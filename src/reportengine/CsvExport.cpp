#include "ReportExport.h"
#include "common/TextFile.h"
#include "common/Windows1252.h"

#include <algorithm>

namespace ReportExport {

namespace {

QString csvField(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(std::vector<const Primitive*>& texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
        return a->rect.left() < b->rect.left() ||
               (a->rect.left() == b->rect.left() && a->rect.top() < b->rect.top());
    });
    QStringList fields;
    for (const Primitive* text : texts)
        fields << csvField(text->text);
    return fields.join(u';') + QStringLiteral("\r\n");
}

} // namespace

QByteArray csvBytes(const RenderedReport& report) {
    QString out;
    for (const RenderedPage& page : report.pages) {
        std::vector<const Primitive*> band;
        for (const Primitive& p : page.items) {
            if (p.kind != Primitive::Kind::Text)
                continue;
            if (!band.empty() && band.front()->band != p.band) {
                out += csvLine(band);
                band.clear();
            }
            band.push_back(&p);
        }
        if (!band.empty())
            out += csvLine(band);
    }
    return encodeWindows1252(out);
}

void writeCsv(const RenderedReport& report, const QString& path, const Progress& progress) {
    writeFileAtomically(path, csvBytes(report));
    if (progress)
        progress(report.pageCount(), report.pageCount());
}

} // namespace ReportExport
