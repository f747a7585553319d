/*
 * Maps each export format to its file ending, dialog caption and filter through one table, and
 * sends a rendered report to the writer for its format. The PDF path writes through a QSaveFile
 * opened unbuffered, wrapped in CheckedWrites, so that a short write is caught and the old file is
 * kept. Other writers can produce a file at a temporary path and have writeThroughTemporary copy
 * it over the target in one atomic write.
 */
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
    const char* caption;
    const char* filter;
};

// Rows must stay in the order of the Format enumerators, since suffixOf, captionOf and filterOf
// index this table by int(format). Csv and CsvPages share "csv", so formatOf, which takes the
// first match, maps a .csv name to Csv.
const FormatInfo kFormats[] = {
    {Format::Pdf, "pdf", "Documento PDF", "Documento PDF (*.pdf)"},
    {Format::Xlsx, "xlsx", "Cartella di lavoro Excel", "Cartella di lavoro Excel (*.xlsx)"},
    {Format::Docx, "docx", "Documento Word", "Documento Word (*.docx)"},
    {Format::Csv, "csv", "CSV, solo i dati", "Testo separato da punto e virgola (*.csv)"},
    {Format::CsvPages, "csv", "CSV, come le pagine", "Testo separato da punto e virgola (*.csv)"}};

// Returned rather than thrown, so each caller throws it with the reason it has at hand.
FileError notWritten(const QString& path, const QString& why) {
    return FileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2.").arg(path, why));
}

// Gathers the PDF engine's many small writes into blocks for an unbuffered file and
// remembers a block that did not go through whole: the engine stops writing after a short
// write (a full disk) without a word, and the file then holds no error of its own.
class CheckedWrites : public QIODevice {
public:
    // Opens itself at construction so that the PDF writer can write into it at once.
    explicit CheckedWrites(QIODevice& file) : m_file(file) { open(QIODevice::WriteOnly); }
    // Writes what is gathered; false when some write failed.
    bool finish() {
        // Whatever is still gathered under a full block must go out before the result is known.
        writeBlock();
        return !m_failed;
    }

protected:
    // Write-only: any read fails.
    qint64 readData(char*, qint64) override { return -1; }
    // Reports success as soon as the bytes are gathered, before they reach the file. Once one
    // block has failed, every later write returns -1, which is what makes the PDF engine stop.
    // Example: 1,000 writes of 300 bytes gather 300,000 bytes; the block is written once it
    // reaches 262,144 bytes.
    qint64 writeData(const char* data, qint64 length) override {
        if (m_failed)
            return -1;
        m_block.append(data, length);
        if (m_block.size() >= kBlock)
            writeBlock();
        return m_failed ? -1 : length;
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;

    void writeBlock() {
        if (!m_failed && !m_block.isEmpty())
            m_failed = m_file.write(m_block) != m_block.size();
        m_block.clear();
    }

    QIODevice& m_file;
    QByteArray m_block;
    bool m_failed = false;
};

} // namespace

// The producer writes a complete file at a temporary path that keeps the target's ending, for
// example "report.xlsx" for "out.xlsx". That file is then read whole into memory and written
// atomically over path. If produce throws, path is left untouched. The temporary folder and its
// file are removed when dir goes out of scope.
void writeThroughTemporary(const QString& path,
                           const std::function<void(const QString&)>& produce) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw FileError(QStringLiteral("Impossibile creare una cartella temporanea."));
    const QString temporary = dir.filePath(QStringLiteral("report.") + QFileInfo(path).suffix());
    produce(temporary);
    QFile file(temporary);
    // A producer that created no file ends up here.
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(path));
    writeFileAtomically(path, file.readAll());
}

// The comparison ignores case, so "R.CSV" gives Csv. A name without an ending gives nullopt.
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

QString captionOf(Format format) {
    return QString::fromUtf8(kFormats[int(format)].caption);
}

QString filterOf(Format format) {
    return QLatin1String(kFormats[int(format)].filter);
}

// PDF and DOCX report no notes, so an empty list is returned for them. The final return is reached
// only for a value outside the enumerators.
Notes write(const RenderedReport& report, Format format, const QString& path,
            const Progress& progress) {
    switch (format) {
    case Format::Pdf:
        writePdf(report, path, progress);
        return {};
    case Format::Xlsx:
        return writeXlsx(report, path, progress);
    case Format::Docx:
        writeDocx(report, path, progress);
        return {};
    case Format::Csv:
    case Format::CsvPages:
        return writeCsv(report, format, path, progress);
    }
    return {};
}

void writePdf(const RenderedReport& report, const QString& path, const Progress& progress,
              int first, int last) {
    // Unbuffered, each write checked: a failed write (a full disk) is seen when it happens;
    // a buffered file would fail only in its last flush, unseen, and be saved cut short.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw notWritten(path, file.errorString());
    // The PDF writer writes into this device, never into the file directly.
    CheckedWrites writes(file);
    {
        QPdfWriter writer(&writes);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Zelvano"));
        writer.setTitle(report.report->name);
        writer.setPageLayout(pageLayoutOf(report.report->page));
        // -1 means the last page: with 5 pages, last becomes 4. With first past last, for example
        // 0 pages giving last -1, no page is painted.
        if (last < 0)
            last = report.pageCount() - 1;
        if (first <= last)
            paintPages(report, writer, first, last, progress);
    }
    // A failed write can leave the file with no error of its own; the disk-full wording covers
    // that case. cancelWriting discards the temporary output, so an existing file stays as it was.
    if (!writes.finish()) {
        const QString why = file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("il disco è pieno o il file è troppo grande");
        file.cancelWriting();
        throw notWritten(path, why);
    }
    // commit replaces the target only now, after every write has gone through.
    if (!file.commit())
        throw notWritten(path, file.errorString());
}

} // namespace ReportExport
