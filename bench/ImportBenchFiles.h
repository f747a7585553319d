#pragma once

#include <QString>

// The files the import benchmarks read, made once under /tmp: a national file of rows x 22
// columns as .xlsx (inline strings, no <dimension>) and as CSV (Windows-1252, quoted
// fields). Returns the path; rawTextBytes (when given) receives the size of the cells' text.
QString nationalXlsx(int rows, qint64* rawTextBytes = nullptr);
QString nationalCsv(int rows);
// The text of one cell of the synthetic national file; every value fits the register.
QString nationalCell(int row, int column);
