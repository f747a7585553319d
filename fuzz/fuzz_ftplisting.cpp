// The FTP server's name listing: any bytes give a list of names, never a crash.
#include "ftpclient/FtpListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namesOfListing(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
