#pragma once

#include "RenderedReport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The export formats of the preview and of zelvano-admin report. Every export writes its
// file whole or not at all, overwrites an existing file, and throws FileError on failure.
// What an export had to change to fit its format (a text cut, a character the code page
// lacks) comes back as notes for the operator.
namespace ReportExport {

// Csv: the data rows only; CsvPages: every text of the pages, band by band.
enum class Format { Pdf, Xlsx, Docx, Csv, CsvPages };
using Progress = std::function<void(int done, int total)>;
using Notes = QStringList;

// The format a file name asks for by its ending (.csv: the data rows); nullopt for another
// ending.
std::optional<Format> formatOf(const QString& path);
QString suffixOf(Format format);
// What the format is called ("Documento PDF") and the file dialog's filter for it.
QString captionOf(Format format);
QString filterOf(Format format);

Notes write(const RenderedReport& report, Format format, const QString& path,
            const Progress& progress = {});

// PDF through QPdfWriter: the same drawing as the screen. Pages first..last (from 0; last -1
// for the last page).
void writePdf(const RenderedReport& report, const QString& path, const Progress& progress,
              int first = 0, int last = -1);
// One worksheet; texts in cells by their position, columns from their left edges, one row
// per line of texts, a page break where each page starts. A text that is one number or date
// is a number or date cell in the text's format; every other text stays text.
Notes writeXlsx(const RenderedReport& report, const QString& path, const Progress& progress);
// Paragraphs for lines with one text, tables for runs of lines with several, a page break
// between pages; page size and margins as the report's.
void writeDocx(const RenderedReport& report, const QString& path, const Progress& progress);
// ";" separated, Windows-1252, CR LF; a field is quoted only when it holds ";", a quote or a
// line break. Csv: a header line, then one line per data row (a detail row with its master's
// values in front); CsvPages: one line per band instance, its texts left to right.
Notes writeCsv(const RenderedReport& report, Format format, const QString& path,
               const Progress& progress);
QByteArray csvBytes(const RenderedReport& report, Format format, Notes* notes = nullptr);

} // namespace ReportExport
