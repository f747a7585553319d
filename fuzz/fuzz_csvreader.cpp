// Semicolon-separated text: any bytes make a grid, every line a row, no cell wider than it.
#include "common/TextFile.h"
#include "importexport/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        decodeTextFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const GridTable grid = readCsvText(text);
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (grid.cellView(c, r).size() > text.size())
                __builtin_trap();
        }
    }
    return 0;
}
