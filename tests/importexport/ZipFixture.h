#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

using ZipEntries = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip file holding the given entries (deflated), as a test's own package.
void writeZip(const QString& path, const ZipEntries& entries);

// The parts of the smallest .xlsx package whose first worksheet is sheetXml (the
// <sheetData> and what goes around it, inside <worksheet>).
ZipEntries minimalXlsx(const QByteArray& sheetXml);
