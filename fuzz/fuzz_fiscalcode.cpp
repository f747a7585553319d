// Fiscal codes typed or imported: the shape check and the decoding take any text.
#include "fiscalcode/FiscalCode.h"
#include "fiscalcode/FiscalCodeDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ControllaCF(text);
    const DecodedCF decoded = decodeFiscalCode(text, QDate(2026, 12, 16));
    if (decoded.ok() && !decoded.birthDate.isValid())
        __builtin_trap();
    return 0;
}
