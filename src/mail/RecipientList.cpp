/*
 * Turns the composer's recipient text into lines and addresses. lines keeps each non-blank line as
 * typed, so invalidLines can show the operator exactly what they wrote, while addressOf strips the
 * blanks and one trailing separator to get the address that is checked and sent.
 */
#include "RecipientList.h"

#include "common/EmailAddress.h"

namespace RecipientList {

QString lineFor(const QString& address) {
    return address + u',';
}

QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        // Lines holding only blanks are skipped; the lines kept are not trimmed.
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

QString addressOf(const QString& line) {
    QString address = line.trimmed();
    if (address.endsWith(u',') || address.endsWith(u';'))
        address.chop(1);
    return address.trimmed();
}

QStringList addresses(const QStringList& lines) {
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines)
        out << addressOf(line);
    return out;
}

QStringList invalidLines(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        if (!IsValidEmail(addressOf(line)))
            out << line;
    }
    return out;
}

int estimatedMinutes(int recipients) {
    // Integer division: 59 recipients give 177 / 60 = 2 minutes, and 19 give 0.
    return recipients * 3 / 60;
}

} // namespace RecipientList
