/*
 * Prints a rendered report by exporting the chosen pages to a PDF in a temporary directory. That
 * file then goes either to a spooler callback or, when the printer is set to write a file, to that
 * file. spoolToCups is one such spooler: it turns the QPrinter settings into CUPS options and
 * submits the PDF as a job.
 */
#include "PrintJob.h"

#include "common/AppError.h"
#include "common/TextFile.h"
#include "reportengine/ReportExport.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <cups/cups.h>

namespace PrintJob {

void print(const RenderedReport& report, QPrinter& printer, int first, int last,
           const Progress& progress, const Spooler& spool) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw FileError(
            QStringLiteral("Impossibile creare una cartella temporanea per la stampa."));
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    // The temporary directory and the PDF in it live until print returns, so the spooler reads the
    // file while it still exists.
    ReportExport::writePdf(report, pdf, progress, first, last);
    if (printer.outputFileName().isEmpty()) {
        spool(printer, pdf);
        return;
    }
    QFile drawn(pdf);
    if (!drawn.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossibile leggere il file di stampa \"%1\".").arg(pdf));
    writeFileAtomically(printer.outputFileName(), drawn.readAll());
}

void spoolToCups(const QPrinter& printer, const QString& pdf) {
    int count = 0;
    cups_option_t* options = nullptr;
    const auto add = [&](const char* name, const QByteArray& value) {
        count = cupsAddOption(name, value.constData(), count, &options);
    };
    add("media", printer.pageLayout().pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        add("Collate", printer.collateCopies() ? "True" : "False");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    // DuplexAuto has no value of its own here and prints long-edge.
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    }
    // Colour mode is left to the printer's default unless grayscale is asked.
    if (printer.colorMode() == QPrinter::GrayScale)
        add("print-color-mode", "monochrome");
    // A printer's instance ("laser/bozze") has its settings on the client; the job goes to
    // the printer itself.
    const QByteArray destination = printer.printerName().section(u'/', 0, 0).toLocal8Bit();
    const int job = cupsPrintFile(destination.constData(), QFile::encodeName(pdf).constData(),
                                  printer.docName().toUtf8().constData(), count, options);
    // Options are freed before the result is checked, so a refused job does not leak them;
    // cupsPrintFile returns 0 when it fails.
    cupsFreeOptions(count, options);
    if (job == 0) {
        throw AppError(QStringLiteral("La stampante \"%1\" non ha accettato la stampa: %2.")
                           .arg(printer.printerName(), QString::fromUtf8(cupsLastErrorString())));
    }
}

} // namespace PrintJob
