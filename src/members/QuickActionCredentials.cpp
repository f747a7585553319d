/*
 * Turns drawn random numbers into digit-only user names and passwords, each cut to kMaxLength
 * characters.
 */
#include "QuickActionCredentials.h"

#include "common/RandomInt.h"

namespace QuickActionCredentials {

namespace {
constexpr int kMaxLength = 8;
}

QString userName(qint64 memberId, int drawn) {
    // Example: member 42 and drawn 1234567 give "421234567", which is cut to "42123456".
    return (QString::number(memberId) + QString::number(drawn)).left(kMaxLength);
}

QString password(int drawn) {
    return QString::number(drawn).left(kMaxLength);
}

QString newUserName(qint64 memberId) {
    return userName(memberId, GetRandomInt(kUserNameRange));
}

QString newPassword() {
    return password(GetRandomInt(kPasswordRange));
}

} // namespace QuickActionCredentials
