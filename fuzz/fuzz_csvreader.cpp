// Semicolon-separated bytes: any bytes make a grid, every line a row, no cell wider than it.
#include "importexport/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GridTable grid = readCsvBytes(QByteArrayView(data, qsizetype(size)));
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (grid.cellView(c, r).size() > qsizetype(size))
                __builtin_trap();
        }
    }
    return 0;
}
