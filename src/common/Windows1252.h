#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 is Latin-1 with printable characters in 0x80-0x9F. Bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 control of the same
// value, so that outside files never fail to read; characters the code page lacks encode
// as "?".
QString decodeWindows1252(const QByteArray& bytes);
QByteArray encodeWindows1252(const QString& text);

// The position of the first character of text that Windows-1252 cannot hold, or -1 when
// the code page holds them all.
qsizetype firstOutsideWindows1252(QStringView text);
