// The settings file is edited by hand: any bytes must read without a crash or a hang, and
// a value written must read back.
#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    IniFile ini(path);
    const QString section = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                              qsizetype(std::min<size_t>(size, 8))).trimmed();
    ini.readString(QStringLiteral("SETUP"), QStringLiteral("Top"));
    ini.readInteger(QStringLiteral("INSTALLAZIONE"), QStringLiteral("PortaDatabase"), 0);
    ini.readSection(section);
    ini.writeString(QStringLiteral("ACCOUNT1"), QStringLiteral("7"), QStringLiteral("a§b"));
    if (ini.readString(QStringLiteral("account1"), QStringLiteral("7")) != QStringLiteral("a§b"))
        __builtin_trap();
    return 0;
}
