// Stored scrambled values come from a file anyone can edit: any text either unscrambles or
// fails with the conversion error; every text scrambles and comes back.
#include "common/AppError.h"
#include "common/Scrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ScrambleKey key{0x1234, 0x8765, 0x0F0F};
    try {
        DecryptStr(text, key);
    } catch (const ConversionError&) {
    }
    if (DecryptStr(EncryptStr(text, key), key) != text)
        __builtin_trap();
    return 0;
}
