#include "CsvReader.h"

#include "ImportTextFile.h"
#include "TextLines.h"

namespace {

// Adds one field to the row; a field that begins with a double quote is unquoted.
void addField(GridTable::Builder& builder, int column, QStringView field) {
    builder.beginCell(column);
    if (field.isEmpty() || field.front() != u'"') {
        builder.appendToCell(field);
        builder.endCell();
        return;
    }
    qsizetype runStart = 1;
    for (qsizetype i = 1; i < field.size(); ++i) {
        if (field[i] != u'"')
            continue;
        builder.appendToCell(field.sliced(runStart, i - runStart));
        if (i + 1 < field.size() && field[i + 1] == u'"') {
            builder.appendToCell(QChar(u'"'));
            runStart = ++i + 1;
            continue;
        }
        builder.endCell(); // the closing quote: what follows it is dropped
        return;
    }
    builder.appendToCell(field.sliced(runStart)); // no closing quote: keep the rest
    builder.endCell();
}

} // namespace

GridTable readCsvText(QStringView text) {
    GridTable::Builder builder;
    builder.reserveText(text.size()); // the cells' text is never longer than the file's
    int columns = 1;
    forEachLine(text, [&](QStringView line) {
        builder.startRow();
        int column = 0;
        bool insideQuotes = false;
        qsizetype fieldStart = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c == u'"') {
                insideQuotes = !insideQuotes;
            } else if (c == u';' && !insideQuotes) {
                addField(builder, column++, line.sliced(fieldStart, i - fieldStart));
                fieldStart = i + 1;
            }
        }
        addField(builder, column, line.sliced(fieldStart));
        columns = std::max(columns, builder.rowWidth());
    });
    return builder.finish(columns);
}

GridTable readCsvFile(const QString& path) {
    return readCsvText(readImportTextFile(path));
}
