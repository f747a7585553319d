#pragma once

#include "GridTable.h"

#include <QString>
#include <QStringView>

// A send report of the mail composer: three columns headed "N° invio", "E-mail",
// "Iscritto"; each line a data row cut at every "=", its first three pieces in the three
// columns and "0" where the line has fewer.
GridTable readSendReportText(QStringView text);
// Reads the file (Windows-1252, or the encoding its byte-order mark names). Throws FileError.
GridTable readSendReportFile(const QString& path);
