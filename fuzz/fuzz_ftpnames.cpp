// Names listed by the FTP server: extension and bare name never fail.
#include "ftpclient/FileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ExtractFileNameEX(name);
    saveDialogFilter(ExtractFileExt(name));
    return 0;
}
