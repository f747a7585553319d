/*
 * Turns the first worksheet of an .xls (BIFF) workbook into a GridTable. FreeXL supplies the cell
 * values, and BiffCells, parsed separately from the same file's compound-file stream, supplies
 * what FreeXL leaves out: the saved results of formula cells and the number formats' digit
 * padding. readXlsFile checks the file's size, password state and dimensions, then wraps the open
 * handle and those extras in a SheetCells. A first pass over every cell finds the first used row
 * and column. A second pass writes a header of column numbers and then each sheet row from there
 * on, shifted left by the first used column.
 */
#include "XlsReader.h"

#include "BiffCells.h"
#include "CompoundFile.h"
#include "SpreadsheetValues.h"
#include "common/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>
#include <memory>

namespace {

// Cap on the file's size, checked before FreeXL opens it; biffCellsOf also reads at most this many
// bytes into memory.
constexpr qint64 kMaxXlsBytes = qint64(256) * 1024 * 1024;

// Closes the FreeXL handle whenever readXlsFile leaves, whether by return or by a FileError thrown
// after the handle is set.
struct Handle {
    const void* xls = nullptr;
    ~Handle() { freexl_close(xls); }
};

// The formula results and number formats of the workbook's first sheet; none for a file
// that is no compound file (an old BIFF file) or whose container FreeXL alone can read.
BiffCells biffCellsOf(const QString& path) {
    // Any failure to open or parse here gives empty extras instead of an error, so the sheet is
    // still read through FreeXL, only without formula results or padding.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BiffCells(QByteArray());
    try {
        const CompoundFile compound(file.read(kMaxXlsBytes));
        // BIFF8 files name the workbook stream "Workbook", older BIFF5 files "Book".
        QByteArray workbook = compound.stream(QStringLiteral("Workbook"));
        if (workbook.isEmpty())
            workbook = compound.stream(QStringLiteral("Book"));
        return BiffCells(workbook);
    } catch (const FileError&) {
        return BiffCells(QByteArray());
    }
}

class SheetCells {
public:
    SheetCells(const void* xls, const QString& unreadable, BiffCells extras)
        : m_xls(xls), m_unreadable(unreadable), m_extras(std::move(extras)) {}

    // A formula cell has a null FreeXL value, but it still counts as used when BiffCells holds its
    // saved result.
    bool isEmpty(unsigned r, unsigned c) const {
        return value(r, c).type == FREEXL_CELL_NULL && !m_extras.formulaText(r, c);
    }

    QString text(unsigned r, unsigned c) const {
        const FreeXL_CellValue cell = value(r, c);
        switch (cell.type) {
        case FREEXL_CELL_INT:
            // The padding is the paddedDigits of the cell's number format as BiffCells read it
            // from the workbook stream.
            return SpreadsheetValues::paddedNumberText(cell.value.int_value, padding(r, c));
        case FREEXL_CELL_DOUBLE:
            return SpreadsheetValues::paddedNumberText(cell.value.double_value, padding(r, c));
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(cell.value.text_value);
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return SpreadsheetValues::isoDateTimeText(QString::fromUtf8(cell.value.text_value));
        default: {
            // FreeXL gives formulas no value: the result the workbook saved with them.
            const QString* formula = m_extras.formulaText(r, c);
            return formula ? *formula : QString();
        }
        }
    }

private:
    FreeXL_CellValue value(unsigned r, unsigned c) const {
        FreeXL_CellValue cell;
        // Every cell read can fail, and any failure aborts the whole read with the "unreadable"
        // message.
        if (freexl_get_cell_value(m_xls, r, static_cast<unsigned short>(c), &cell) != FREEXL_OK)
            throw FileError(m_unreadable);
        return cell;
    }
    int padding(unsigned r, unsigned c) const { return m_extras.numberFormat(r, c).paddedDigits; }

    const void* m_xls;
    QString m_unreadable;
    BiffCells m_extras;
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
    // Only sheet 0, the first in the workbook, is read.
    if (freexl_select_active_worksheet(handle.xls, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle.xls, &rows, &columns) != FREEXL_OK)
        throw FileError(unreadable);
    const SheetCells cells(handle.xls, unreadable, biffCellsOf(path));

    // A first pass over the cells (in memory already) finds where the used range begins.
    unsigned firstRow = rows, firstColumn = columns;
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned c = 0; c < columns; ++c) {
            if (!cells.isEmpty(r, c)) {
                firstRow = std::min(firstRow, r);
                firstColumn = std::min(firstColumn, c);
            }
        }
    }
    // Example: rows = 0 and columns = 0 leave firstRow at 0, so width is 1 and the header holds
    // "1". The row loop below still runs once for r = 0. It starts one data row, and its inner
    // loop adds no cell because r < rows is false.
    if (firstRow == rows) // an empty sheet is the single cell A1
        firstRow = firstColumn = 0;
    // Columns before firstColumn are dropped. With columns = 5 and firstColumn = 2, width is 3,
    // and sheet columns C to E land in grid columns 0 to 2.
    const int width = std::max(1, int(columns) - int(firstColumn));
    GridTable::Builder builder;
    builder.startRow(0);
    for (int c = 0; c < width; ++c)
        builder.addCell(c, QString::number(c + 1));
    for (unsigned r = firstRow; r < std::max(rows, firstRow + 1); ++r) {
        // The row number given to the builder is the sheet row plus one, because row 0 is the
        // header; rows before firstRow are never started.
        builder.startRow(int(r) + 1);
        for (unsigned c = firstColumn; c < columns && r < rows; ++c)
            builder.addCell(int(c - firstColumn), cells.text(r, c));
    }
    return builder.finish(width);
}
