#include "RecipientList.h"

namespace RecipientList {

QString lineFor(const QString& address) {
    return address + u',';
}

QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

QString addressOf(const QString& line) {
    // Blanks around the line are not part of it.
    return line.trimmed().chopped(1).trimmed();
}

QStringList addresses(const QStringList& lines) {
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines)
        out << addressOf(line);
    return out;
}

int estimatedMinutes(int recipients) {
    return recipients * 3 / 60;
}

} // namespace RecipientList
