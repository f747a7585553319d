// Send reports: any bytes make a three-column grid with its titles.
#include "common/TextFile.h"
#include "importexport/SendReportReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        decodeTextFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const GridTable grid = readSendReportText(text);
    if (grid.columnCount() != 3 || grid.cell(1, 0) != QLatin1String("E-mail"))
        __builtin_trap();
    return 0;
}
