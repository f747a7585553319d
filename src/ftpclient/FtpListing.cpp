#include "FtpListing.h"

QStringList namesOfListing(const QByteArray& listing) {
    QStringList names;
    for (QByteArray line : listing.split('\n')) {
        line = line.trimmed();
        // Some servers answer NLST with paths; the entry is the last part.
        const QString name = QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1));
        if (!name.isEmpty() && name != u"." && name != u"..")
            names << name;
    }
    return names;
}
