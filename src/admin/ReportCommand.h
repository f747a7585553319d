#pragma once

#include <QStringList>

// zelvano-admin report MODELLO USCITA [--install CARTELLA | --db DATABASE]: lays a report
// template out over the datasets' base queries with the preview's engine and writes it as
// PDF, XLSX, DOCX or CSV by the output's ending (for lists printed by a scheduled job).
int runReportCommand(QStringList args);
