#pragma once

#include "TextTable.h"

#include <QList>
#include <QString>
#include <QVariant>

class Desktop;

// Screen tables handed to the spreadsheet program as .xlsx workbooks (Office Open XML),
// opened with the desktop's default program for them.

// The spreadsheet reference of a cell (row and column from 1): "A1", "Z7", "AA27", "IV3".
QString RefToCell(int row, int column);

// The name of workbook number (from 1) of an export: the number goes before the
// extension, which starts at the last "." of the file's name ("Tabella.xlsx", 2 gives
// "Tabella2.xlsx"; without an extension it goes at the end).
QString numberedWorkbookPath(const QString& path, int number);

// Writes table into workbooks of at most 65,536 rows and 256 columns per worksheet:
// columns 1-256 on the first worksheet, 257-512 on the second..., rows 1-65,536 in the
// first workbook, the next 65,536 in the second..., each file named by
// numberedWorkbookPath. Worksheet s is named sheetName followed by s. Every cell is
// written as text with the text number format ("@"), so codes keep their leading zeros and
// nothing turns into a number or a date; the header row is the first row.
// With show, the saved workbooks are opened with the desktop (also those saved before a
// failure). True when every workbook was saved; otherwise false with the reason in
// *failure. Throws AppError when a saved workbook cannot be opened.
bool StringGridToExcelSheet(const TextTable& table, const QString& sheetName, const QString& path,
                            bool show, Desktop& desktop, QString* failure = nullptr);

// Rows of cells that keep their kind, the header row first.
using CellRows = QList<QVariantList>;

// Shows rows in the spreadsheet program: every row and every column in one worksheet of a
// new workbook, written into folder under a name of its own and opened with the desktop.
// Returns the workbook's path. Throws AppError when it cannot be written or opened. Cells
// keep their kind: a number (integer or floating point) becomes a number cell that the
// spreadsheet can sum; any other value becomes a text cell of its text, so a text beginning
// with "=", "+", "-" or "@" stays text and is never read as a formula; a null value leaves
// its cell empty. Rows may differ in length.
QString OpenInExcel(const CellRows& rows, const QString& folder, Desktop& desktop);
