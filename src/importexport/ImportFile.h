#pragma once

#include "GridTable.h"

#include <QString>

// The kinds of file the import grid loads, decided by the ending of the file's name without
// regard to case: ".xls" or ".xlsx" spreadsheet, ".csv" semicolon-separated text, ".txt"
// send report; anything else loads nothing.
enum class ImportFileKind { None, Spreadsheet, Csv, SendReport };

ImportFileKind importFileKind(const QString& path);

// Reads a file of a known kind into a new grid. What the file holds decides the reader
// before its name does: a zip package is read as .xlsx and an OLE2 compound file as .xls
// whatever the ending (an ".xls" that is really .xlsx is common). Throws AppError
// (FileError) when it cannot.
GridTable readImportFile(const QString& path, ImportFileKind kind);

// What the grid shows after a reader of that kind failed: the previous grid emptied; a
// spreadsheet also numbers the header and loses a column, a send report keeps its three
// titled columns.
GridTable gridAfterFailedRead(const GridTable& previous, ImportFileKind kind);

// The message for a file whose ending the grid does not load.
QString unsupportedFileMessage(const QString& path);
