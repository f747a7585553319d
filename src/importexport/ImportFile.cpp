/*
 * Chooses the reader for an import file and decides the grid left after a failed read.
 * importFileKind looks only at the ending of the name. readImportFile then checks the file's first
 * bytes and lets a zip or OLE2 signature pick the xlsx or xls reader before the kind does; when
 * neither is found, it falls back on the kind. gridAfterFailedRead derives the replacement grid
 * from the previous one.
 */
#include "ImportFile.h"

#include "CsvReader.h"
#include "SendReportReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "common/AppError.h"

#include <QFile>

namespace {

enum class Package { None, Zip, Ole2 };

// The container the file's first bytes announce; none when it cannot be read (the reader
// of its kind then says why).
Package packageOf(const QString& path) {
    QFile file(path);
    // An unreadable file gives None, so the choice falls to the name's kind and that reader
    // reports the failure.
    if (!file.open(QIODevice::ReadOnly))
        return Package::None;
    // A file shorter than eight bytes can still match the four-byte zip check, but never the OLE2
    // one.
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Package::Zip;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Package::Ole2;
    return Package::None;
}

} // namespace

ImportFileKind importFileKind(const QString& path) {
    // The name is trimmed so that blanks around it cannot hide its ending.
    const QString name = path.trimmed();
    const auto endsWith = [&](QLatin1String ending) {
        return name.endsWith(ending, Qt::CaseInsensitive);
    };
    if (endsWith(QLatin1String(".xls")) || endsWith(QLatin1String(".xlsx")))
        return ImportFileKind::Spreadsheet;
    if (endsWith(QLatin1String(".csv")))
        return ImportFileKind::Csv;
    if (endsWith(QLatin1String(".txt")))
        return ImportFileKind::SendReport;
    return ImportFileKind::None;
}

GridTable readImportFile(const QString& path, ImportFileKind kind) {
    if (kind == ImportFileKind::None)
        throw FileError(unsupportedFileMessage(path));
    // The spreadsheet is opened at the chosen path without surrounding blanks.
    const QString trimmed = kind == ImportFileKind::Spreadsheet ? path.trimmed() : path;
    // Only a spreadsheet path is trimmed before opening. A .csv or .txt path whose content carries
    // a zip or OLE2 signature is also handed to a spreadsheet reader here.
    switch (packageOf(trimmed)) {
    case Package::Zip:
        return readXlsxFile(trimmed);
    case Package::Ole2:
        return readXlsFile(trimmed);
    case Package::None:
        break;
    }
    switch (kind) {
    case ImportFileKind::Spreadsheet:
        // With no recognised signature the name's ending decides between the two spreadsheet
        // readers.
        return trimmed.endsWith(QLatin1String("xlsx"), Qt::CaseInsensitive) ? readXlsxFile(trimmed)
                                                                            : readXlsFile(trimmed);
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
        // Reading empty text gives that reader's empty grid, which is then sized to the previous
        // row count.
        return readSendReportText(u"").withRowCount(previous.rowCount());
    default:
        return previous.emptied();
    }
}

QString unsupportedFileMessage(const QString& path) {
    return QStringLiteral("Il file \"%1\" non è di un tipo caricabile: sono ammessi i file "
                          ".xls, .xlsx, .csv e .txt.")
        .arg(path);
}
