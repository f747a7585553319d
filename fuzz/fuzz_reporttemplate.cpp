// Report templates come from a shared folder anyone may write to: any bytes must read
// without a crash or a hang, and a template that reads must write and read back the same.
#include "reportengine/ReportError.h"
#include "reportengine/TemplateReader.h"
#include "reportengine/TemplateWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    ReportTemplate report;
    try {
        QStringList warnings;
        report = TemplateReader::read(xml, &warnings);
    } catch (const ReportError&) {
        return 0;
    }
    if (!(TemplateReader::read(TemplateWriter::write(report)) == report))
        __builtin_trap();
    return 0;
}
