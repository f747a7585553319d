#include "ReportExport.h"

#include "ExportSupport.h"
#include "PagePainter.h"
#include "common/AppError.h"
#include "common/TextFile.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

namespace ReportExport {

namespace {

struct FormatInfo {
    Format format;
    const char* suffix;
    const char* filter;
};

const FormatInfo kFormats[] = {{Format::Pdf, "pdf", "Documento PDF (*.pdf)"},
                               {Format::Xlsx, "xlsx", "Cartella di lavoro Excel (*.xlsx)"},
                               {Format::Docx, "docx", "Documento Word (*.docx)"},
                               {Format::Csv, "csv", "Testo separato da punto e virgola (*.csv)"}};

} // namespace

void writeThroughTemporary(const QString& path,
                           const std::function<void(const QString&)>& produce) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw FileError(QStringLiteral("Impossibile creare una cartella temporanea."));
    const QString temporary = dir.filePath(QStringLiteral("report.") + QFileInfo(path).suffix());
    produce(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(path));
    writeFileAtomically(path, file.readAll());
}

std::optional<Format> formatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatInfo& f : kFormats) {
        if (suffix == QLatin1String(f.suffix))
            return f.format;
    }
    return std::nullopt;
}

QString suffixOf(Format format) {
    return QLatin1String(kFormats[int(format)].suffix);
}

QString filterOf(Format format) {
    return QLatin1String(kFormats[int(format)].filter);
}

void write(const RenderedReport& report, Format format, const QString& path,
           const Progress& progress) {
    switch (format) {
    case Format::Pdf:
        return writePdf(report, path, progress);
    case Format::Xlsx:
        return writeXlsx(report, path, progress);
    case Format::Docx:
        return writeDocx(report, path, progress);
    case Format::Csv:
        return writeCsv(report, path, progress);
    }
}

void writePdf(const RenderedReport& report, const QString& path, const Progress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2.")
                            .arg(path, file.errorString()));
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Zelvano"));
        writer.setTitle(report.report->name);
        writer.setPageLayout(pageLayoutOf(report.report->page));
        if (report.pageCount() > 0)
            paintPages(report, writer, 0, report.pageCount() - 1, progress);
    }
    if (!file.commit()) {
        throw FileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2.")
                            .arg(path, file.errorString()));
    }
}

} // namespace ReportExport
