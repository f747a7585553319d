// Outside text files (office list, send reports, CSV): any bytes decode; Windows-1252 text
// survives a round trip through its own encoding.
#include "common/TextFile.h"
#include "common/Windows1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    decodeTextFile(bytes);
    const QString text = decodeWindows1252(bytes);
    if (encodeWindows1252(text) != bytes)
        __builtin_trap();
    return 0;
}
