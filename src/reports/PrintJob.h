#pragma once

#include "reportengine/RenderedReport.h"

#include <QString>
#include <functional>

class QPrinter;

// Printing a report. The pages are drawn into a PDF spool file first, and reach the printer
// only once all are drawn, in one job: "Annulla" while they are drawn sends nothing. (Qt's
// own print engines send whatever was drawn when the painting ends, and QPrinter::abort()
// cannot stop that on CUPS.) A printer set to print into a file gets the PDF file whole.
namespace PrintJob {

using Progress = std::function<void(int done, int total)>;
// Hands a finished spool file to the printer the operator chose.
using Spooler = std::function<void(const QPrinter& printer, const QString& pdf)>;

// Pages first..last (from 0). Throws OperationAborted when progress stops the drawing (no
// job then), FileError or AppError when the file or the job fails.
void print(const RenderedReport& report, QPrinter& printer, int first, int last,
           const Progress& progress, const Spooler& spool);

// The spool file to a CUPS printer with the options of the printer dialog: paper, copies,
// collation, two-sided printing, grey scale.
void spoolToCups(const QPrinter& printer, const QString& pdf);

} // namespace PrintJob
