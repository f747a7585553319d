#include "ImportFile.h"

#include "CsvReader.h"
#include "SendReportReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "common/AppError.h"

ImportFileKind importFileKind(const QString& path) {
    const QString ending = path.right(4);
    if (ending == QLatin1String(".xls") || ending == QLatin1String("xlsx"))
        return ImportFileKind::Spreadsheet;
    if (ending == QLatin1String(".csv"))
        return ImportFileKind::Csv;
    if (ending == QLatin1String(".txt"))
        return ImportFileKind::SendReport;
    return ImportFileKind::None;
}

GridTable readImportFile(const QString& path, ImportFileKind kind) {
    switch (kind) {
    case ImportFileKind::Spreadsheet: {
        // The spreadsheet is opened at the chosen path without surrounding blanks.
        const QString trimmed = path.trimmed();
        return trimmed.endsWith(QLatin1String("xlsx")) ? readXlsxFile(trimmed)
                                                       : readXlsFile(trimmed);
    }
    case ImportFileKind::Csv:
        return readCsvFile(path);
    case ImportFileKind::SendReport:
        return readSendReportFile(path);
    case ImportFileKind::None:
        break;
    }
    throw FileError(unsupportedFileMessage(path));
}

GridTable gridAfterFailedRead(const GridTable& previous, ImportFileKind kind) {
    switch (kind) {
    case ImportFileKind::Spreadsheet:
        return previous.emptiedWithNumberedHeader();
    case ImportFileKind::SendReport:
        return readSendReportText(u"").withRowCount(previous.rowCount());
    default:
        return previous.emptied();
    }
}

QString unsupportedFileMessage(const QString& path) {
    return QStringLiteral("Il file \"%1\" non è di un tipo caricabile: sono ammessi i file "
                          ".xls, .xlsx, .csv e .txt (estensione in minuscolo).")
        .arg(path);
}
