/*
 * Checks an address by plain string rules alone, with no lookup, splitting it at the first "@".
 */
#include "EmailAddress.h"

namespace {

bool CheckAllowed(QStringView part) {
    for (const QChar c : part) {
        const char16_t u = c.unicode();
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        const bool digit = u >= u'0' && u <= u'9';
        if (!letter && !digit && u != u'_' && u != u'-' && u != u'.' && u != u'+')
            return false;
    }
    return true;
}

} // namespace

bool IsValidEmail(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return false;
    for (const char* forbidden : {"..", "@@", ".@"}) {
        if (address.contains(QLatin1String(forbidden)))
            return false;
    }
    if (address.startsWith(u'.') || address.startsWith(u'@'))
        return false;
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    // The start check has already rejected an empty local part; this one rejects an address that
    // ends at "@" or just after it.
    if (domain.size() < 5)
        return false;
    // The first dot of the domain must leave at least two characters after it.
    const qsizetype dot = domain.indexOf(u'.');
    // Only the first dot counts: "ab.cd" passes with two characters after it, "abc.d" fails, and
    // "a.bcd.e" passes.
    if (dot < 0 || dot + 1 > domain.size() - 2)
        return false;
    return CheckAllowed(local) && CheckAllowed(domain); // a second "@" fails here
}
