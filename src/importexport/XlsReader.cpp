#include "XlsReader.h"

#include "SpreadsheetValues.h"
#include "common/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>
#include <memory>

namespace {

constexpr qint64 kMaxXlsBytes = qint64(256) * 1024 * 1024;

QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return SpreadsheetValues::numberText(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SpreadsheetValues::numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return SpreadsheetValues::isoDateTimeText(QString::fromUtf8(cell.value.text_value));
    default:
        return QString();
    }
}

struct Handle {
    const void* xls = nullptr;
    ~Handle() { freexl_close(xls); }
};

} // namespace

GridTable readXlsFile(const QString& path) {
    const QString unreadable =
        QStringLiteral("Il file \"%1\" non è una cartella di lavoro .xls leggibile.").arg(path);
    if (QFileInfo(path).size() > kMaxXlsBytes)
        throw FileError(unreadable + QStringLiteral(" È troppo grande (più di 256 MB)."));
    Handle handle;
    if (freexl_open(QFile::encodeName(path).constData(), &handle.xls) != FREEXL_OK)
        throw FileError(unreadable);
    unsigned int info = 0;
    if (freexl_get_info(handle.xls, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        throw FileError(unreadable + QStringLiteral(" È protetta da password."));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle.xls, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle.xls, &rows, &columns) != FREEXL_OK)
        throw FileError(unreadable);

    const auto cellAt = [&](unsigned r, unsigned c) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(handle.xls, r, static_cast<unsigned short>(c), &cell) !=
            FREEXL_OK)
            throw FileError(unreadable);
        return cell;
    };
    // A first pass over the cells (in memory already) finds where the used range begins.
    unsigned firstRow = rows, firstColumn = columns;
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned c = 0; c < columns; ++c) {
            if (cellAt(r, c).type != FREEXL_CELL_NULL) {
                firstRow = std::min(firstRow, r);
                firstColumn = std::min(firstColumn, c);
            }
        }
    }
    if (firstRow == rows) // an empty sheet is the single cell A1
        firstRow = firstColumn = 0;
    const int width = std::max(1, int(columns) - int(firstColumn));
    GridTable::Builder builder;
    builder.startRow();
    for (int c = 0; c < width; ++c)
        builder.addCell(c, QString::number(c + 1));
    for (unsigned r = firstRow; r < std::max(rows, firstRow + 1); ++r) {
        builder.startRow();
        for (unsigned c = firstColumn; c < columns && r < rows; ++c)
            builder.addCell(int(c - firstColumn), cellText(cellAt(r, c)));
    }
    return builder.finish(width);
}
