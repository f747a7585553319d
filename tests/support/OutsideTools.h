#pragma once

#include "TestServers.h"

#include <QString>
#include <QStringList>

// Programs of the machine that tests use to look at what Zelvano wrote the way a user's
// program would: LibreOffice for workbooks, documents and CSV files, pdftotext for PDF.
// A test that needs one calls ZELVANO_REQUIRE_TOOL: without the program it skips with a
// clear message, except under CI (CI=true), where scripts/setup installs it and its absence
// is a failure.
namespace OutsideTools {

// The program's path, or an empty string when the machine has none.
QString libreOffice();
QString pdftotext();

// LibreOffice opens the file and saves its first sheet as UTF-8 CSV (comma, double quotes);
// the rows as LibreOffice read them, or an empty list with *error set. importFilter, when
// given, is the import filter with its options as a user would choose them in LibreOffice's
// import dialog ("CSV:44,34,65535": comma, double quotes, Unicode UTF-16).
QList<QStringList> spreadsheetRows(const QString& file, QString* error,
                                   const QString& importFilter = {});
// The same for a CSV file as the program writes them (";" between fields, Windows-1252),
// which LibreOffice is told how to read.
QList<QStringList> semicolonCsvRows(const QString& file, QString* error);
// LibreOffice opens a document (DOCX) and saves it as plain UTF-8 text.
QString documentText(const QString& file, QString* error);
// pdftotext's text of a PDF, pages separated by form feeds.
QString pdfText(const QString& file, QString* error);

} // namespace OutsideTools

#define ZELVANO_REQUIRE_TOOL(path, what)                                                           \
    do {                                                                                           \
        if ((path).isEmpty()) {                                                                    \
            if (TestServers::underCi())                                                            \
                QFAIL(what " is missing (scripts/setup installs it)");                             \
            QSKIP(what " is not installed");                                                       \
        }                                                                                          \
    } while (false)
