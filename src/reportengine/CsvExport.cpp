/*
 * Writes a rendered report as semicolon-separated text in Windows-1252. In the pages format, each
 * run of consecutive text primitives from one band becomes a line, its texts ordered left to
 * right. In the data format, the lines come from the table dataRows builds, header first. encode
 * joins the lines with CRLF and notes which lines lost characters to the code page. writeCsv saves
 * the bytes in one atomic write and then reports full progress.
 */
#include "DataRows.h"
#include "ReportExport.h"
#include "common/TextFile.h"
#include "common/Windows1252.h"

#include <algorithm>

namespace ReportExport {

namespace {

// At most this many line numbers are named in the note; any further lossy lines are summed up as a
// count.
constexpr int kNamedLines = 20;

QString csvField(const QString& text) {
    // Fields without a separator, quote or line break go out unchanged. Any other field is quoted
    // with its inner quotes doubled, so a"b becomes "a""b".
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted << csvField(field);
    return quoted.join(u';');
}

// The texts of one band instance, left to right.
QString bandLine(std::vector<const Primitive*>& texts) {
    // Texts with the same left edge are ordered top first, so texts stacked in one column read top
    // to bottom.
    std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
        return a->rect.left() < b->rect.left() ||
               (a->rect.left() == b->rect.left() && a->rect.top() < b->rect.top());
    });
    QStringList fields;
    for (const Primitive* text : texts)
        fields << text->text;
    return csvLine(fields);
}

QStringList pageLines(const RenderedReport& report) {
    QStringList lines;
    for (const RenderedPage& page : report.pages) {
        std::vector<const Primitive*> band;
        for (const Primitive& p : page.items) {
            if (p.kind != Primitive::Kind::Text)
                continue;
            // A change of band between consecutive texts ends the line, so a band's texts share a
            // line only while they come one after another.
            if (!band.empty() && band.front()->band != p.band) {
                lines << bandLine(band);
                band.clear();
            }
            band.push_back(&p);
        }
        // Each page closes its last line, so lines never run across pages.
        if (!band.empty())
            lines << bandLine(band);
    }
    return lines;
}

QStringList dataLines(const RenderedReport& report) {
    const DataTable table = dataRows(report);
    QStringList lines{csvLine(table.header)};
    for (const QStringList& row : table.rows)
        lines << csvLine(row);
    return lines;
}

// The lines in Windows-1252; the lines with characters the code page lacks (written as "?")
// are named in the notes.
QByteArray encode(const QStringList& lines, Notes* notes) {
    QByteArray bytes;
    QStringList lossy;
    int lossyCount = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = encodeWindows1252(lines[i]);
        // A line whose round trip differs had characters replaced. The count keeps going past
        // kNamedLines so the note can report the remainder.
        if (decodeWindows1252(line) != lines[i] && ++lossyCount <= kNamedLines)
            lossy << QString::number(i + 1);
        // Every line, the last one included, ends in CRLF.
        bytes += line + "\r\n";
    }
    if (notes && lossyCount > 0) {
        // With 25 lossy lines, the note names the first 20 and adds "e altre 5".
        if (lossyCount > kNamedLines)
            lossy << QStringLiteral("e altre %1").arg(lossyCount - kNamedLines);
        *notes << QStringLiteral("Alcuni caratteri non esistono nella codifica Windows-1252 del "
                                 "file CSV e sono stati scritti come \"?\": righe %1.")
                      .arg(lossy.join(QStringLiteral(", ")));
    }
    return bytes;
}

} // namespace

QByteArray csvBytes(const RenderedReport& report, Format format, Notes* notes) {
    return encode(format == Format::CsvPages ? pageLines(report) : dataLines(report), notes);
}

Notes writeCsv(const RenderedReport& report, Format format, const QString& path,
               const Progress& progress) {
    Notes notes;
    writeFileAtomically(path, csvBytes(report, format, &notes));
    // Progress is reported once, as complete, after the file is written.
    if (progress)
        progress(report.pageCount(), report.pageCount());
    return notes;
}

} // namespace ReportExport
