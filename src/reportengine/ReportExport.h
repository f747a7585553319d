#pragma once

#include "RenderedReport.h"

#include <QString>
#include <functional>
#include <optional>

// The export formats of the preview and of zelvano-admin report. Every export writes its
// file whole or not at all, overwrites an existing file, and throws FileError on failure.
namespace ReportExport {

enum class Format { Pdf, Xlsx, Docx, Csv };
using Progress = std::function<void(int done, int total)>;

// The format a file name asks for by its ending; nullopt for another ending.
std::optional<Format> formatOf(const QString& path);
QString suffixOf(Format format);
// The file dialog's filter ("Documento PDF (*.pdf)").
QString filterOf(Format format);

void write(const RenderedReport& report, Format format, const QString& path,
           const Progress& progress = {});

// PDF through QPdfWriter: the same drawing as the screen and the printer.
void writePdf(const RenderedReport& report, const QString& path, const Progress& progress);
// One worksheet; texts in cells by their position, columns from their left edges, one row
// per line of texts, a page break where each page starts.
void writeXlsx(const RenderedReport& report, const QString& path, const Progress& progress);
// Paragraphs for lines with one text, tables for runs of lines with several, a page break
// between pages; page size and margins as the report's.
void writeDocx(const RenderedReport& report, const QString& path, const Progress& progress);
// ";" separated, Windows-1252, CR LF: one line per band instance, its texts left to right;
// a field is quoted only when it holds ";", a quote or a line break.
void writeCsv(const RenderedReport& report, const QString& path, const Progress& progress);
QByteArray csvBytes(const RenderedReport& report);

} // namespace ReportExport
