/*
 * Copies report objects to the system clipboard and back by wrapping them in a template with one
 * band, written by TemplateWriter under kMime. On the way back, TemplateReader reads that template
 * and the objects of its first band are returned. put and take share nothing but the clipboard and
 * this format.
 */
#include "DesignerClipboard.h"

#include "reportengine/ReportError.h"
#include "reportengine/TemplateReader.h"
#include "reportengine/TemplateWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace DesignerClipboard {

void put(const std::vector<ReportObject>& objects) {
    // A template of one band holding the objects.
    ReportTemplate holder;
    ReportBand band;
    band.kind = BandKind::ReportTitle;
    band.objects = objects;
    holder.bands.push_back(band);
    // The clipboard takes ownership of the mime data passed to setMimeData.
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kMime), TemplateWriter::write(holder));
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::vector<ReportObject> take() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QLatin1String(kMime)))
        return {};
    try {
        const ReportTemplate holder = TemplateReader::read(mime->data(QLatin1String(kMime)));
        return holder.bands.empty() ? std::vector<ReportObject>{} : holder.bands.front().objects;
    } catch (const ReportError&) {
        return {};
    }
}

} // namespace DesignerClipboard
