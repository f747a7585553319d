/*
 * Builds a three-column grid from send report lines: a header row made here, then one data row per
 * line, split at "=" into at most three cells.
 */
#include "SendReportReader.h"

#include "ImportTextFile.h"
#include "TextLines.h"

namespace {

constexpr int kColumns = 3;

} // namespace

GridTable readSendReportText(QStringView text) {
    GridTable::Builder builder;
    builder.startRow(0); // the titles are not in the file
    builder.addCell(0, u"N° invio");
    builder.addCell(1, u"E-mail");
    builder.addCell(2, u"Iscritto");
    forEachLine(text, [&](QStringView line) {
        builder.startRow();
        int column = 0;
        qsizetype pieceStart = 0;
        // i runs up to the line's length, so the end of the line closes the last piece. Text after
        // the third piece is dropped, so "5=x=1=y" gives "5", "x", "1".
        for (qsizetype i = 0; i <= line.size() && column < kColumns; ++i) {
            if (i < line.size() && line[i] != u'=')
                continue;
            builder.addCell(column++, line.sliced(pieceStart, i - pieceStart));
            pieceStart = i + 1;
        }
        for (; column < kColumns; ++column)
            builder.addCell(column, u"0");
    });
    return builder.finish(kColumns);
}

GridTable readSendReportFile(const QString& path) {
    return readSendReportText(readImportTextFile(path));
}
