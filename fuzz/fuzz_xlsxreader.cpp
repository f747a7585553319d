// .xlsx workbooks from outside: any bytes are read or refused with an error, never a crash
// or a hang.
#include "common/AppError.h"
#include "importexport/XlsxReader.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        const GridTable grid = readXlsxFile(path);
        grid.cellView(0, grid.rowCount() - 1);
    } catch (const AppError&) {
    }
    return 0;
}
