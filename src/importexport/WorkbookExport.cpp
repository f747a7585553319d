/*
 * Writes screen tables into .xlsx files through WorkbookFile and opens them with the desktop.
 * StringGridToExcelSheet splits a text table into workbooks of 65,536 rows, each divided into
 * worksheets of 256 columns, and saves one file per block of rows. OpenInExcel writes typed cells
 * into one sheet of a newly named workbook. Each workbook is saved before it is opened.
 */
#include "WorkbookExport.h"

#include "WorkbookFile.h"
#include "common/AppError.h"
#include "data/VariantCompare.h"
#include "widgets/Desktop.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <functional>

namespace {

constexpr int kSheetRows = 65536;
constexpr int kSheetColumns = 256;

int partsOf(int count, int partSize) {
    // Rounds up: 65,537 rows need two parts. A count of 0 gives 0 parts, so a table without rows
    // writes no workbook.
    return (count + partSize - 1) / partSize;
}

// Worksheet `sheet` (from 0) of workbook `book` (from 0): the grid's block of rows and
// columns that falls there.
void writeSheetBlock(WorkbookFile& workbook, const TextTable& table, int book, int sheet) {
    const int firstRow = book * kSheetRows;
    const int firstColumn = sheet * kSheetColumns;
    // The last workbook or worksheet takes the remainder: 70,000 rows put 4,464 rows in the second
    // workbook.
    const int rows = std::min(kSheetRows, table.rowCount() - firstRow);
    const int columns = std::min(kSheetColumns, table.columnCount() - firstColumn);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            workbook.writeText(i, j, table.cell(firstColumn + j, firstRow + i), true);
}

void openWorkbook(Desktop& desktop, const QString& path) {
    if (!desktop.openFile(path))
        throw AppError(QStringLiteral("Nessun programma del sistema apre la cartella di lavoro "
                                      "\"%1\": installa un foglio di calcolo (ad esempio "
                                      "LibreOffice Calc).")
                           .arg(QDir::toNativeSeparators(path)));
}

// A workbook name not yet used in folder.
QString freshWorkbookPath(const QString& folder) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(folder).filePath(QStringLiteral("Tabella_%1.xlsx").arg(stamp));
    // The stamp changes each second; further names within the same second get _2, _3 and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("Tabella_%1_%2.xlsx").arg(stamp).arg(n));
    return path;
}

// A new workbook of one sheet in folder, filled by fill, saved and opened; its path.
QString showNewWorkbook(const QString& folder, Desktop& desktop,
                        const std::function<void(WorkbookFile&)>& fill) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Impossibile creare la cartella \"%1\".").arg(folder));
    WorkbookFile workbook(freshWorkbookPath(folder));
    workbook.addSheet(QStringLiteral("Foglio1"));
    fill(workbook);
    workbook.save();
    openWorkbook(desktop, workbook.path());
    return workbook.path();
}

void writeCell(WorkbookFile& workbook, int row, int column, const QVariant& value) {
    if (value.isNull())
        return;
    // Infinity and "not a number" have no number cell: their text says what they are.
    if (isNumber(value) && std::isfinite(value.toDouble()))
        workbook.writeNumber(row, column, value.toDouble());
    else
        workbook.writeText(row, column, value.toString(), false);
}

} // namespace

QString RefToCell(int row, int column) {
    QString letters;
    // Bijective base 26: column 27 takes A for (27-1)%26 = 0, then c = 1 gives another A, making
    // "AA". Column 0 gives the row number alone.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QString numberedWorkbookPath(const QString& path, int number) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot is sought only in the file name, so a dot in a folder name never receives the
    // number.
    const qsizetype at = dot < 0 ? path.size() : path.size() - name.size() + dot;
    return QString(path).insert(at, QString::number(number));
}

bool StringGridToExcelSheet(const TextTable& table, const QString& sheetName, const QString& path,
                            bool show, Desktop& desktop, QString* failure) {
    const int books = partsOf(table.rowCount(), kSheetRows);
    // There is at least one worksheet, even for a table without columns.
    const int sheets = std::max(1, partsOf(table.columnCount(), kSheetColumns));
    QStringList saved;
    bool allSaved = true;
    // A failure stops any further workbooks; those already saved stay on disk.
    for (int book = 0; book < books && allSaved; ++book) {
        try {
            WorkbookFile workbook(numberedWorkbookPath(path, book + 1));
            for (int sheet = 0; sheet < sheets; ++sheet) {
                workbook.addSheet(sheetName + QString::number(sheet + 1));
                writeSheetBlock(workbook, table, book, sheet);
            }
            workbook.save();
            saved << workbook.path();
        } catch (const FileError& e) {
            if (failure)
                *failure = e.message();
            allSaved = false;
        }
    }
    // Opening stops at the first workbook the desktop cannot open, because openWorkbook throws.
    if (show)
        for (const QString& workbook : saved)
            openWorkbook(desktop, workbook);
    return allSaved;
}

QString OpenInExcel(const CellRows& rows, const QString& folder, Desktop& desktop) {
    // Rows are written in increasing order, the order WorkbookFile's constant-memory workbook
    // needs.
    return showNewWorkbook(folder, desktop, [&](WorkbookFile& workbook) {
        for (int row = 0; row < rows.size(); ++row)
            for (int column = 0; column < rows[row].size(); ++column)
                writeCell(workbook, row, column, rows[row][column]);
    });
}
