#include "FtpListing.h"

#include "common/Windows1252.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

QString decodedName(const QByteArray& wire) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString name = utf8.decode(wire);
    return utf8.hasError() ? decodeWindows1252(wire) : name;
}

bool hasControlCharacter(const QByteArray& wire) {
    return std::any_of(wire.begin(), wire.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

QList<ListedName> namesOfListing(const QByteArray& listing) {
    QList<ListedName> entries;
    QSet<QByteArray> listed;
    QHash<QString, int> entryNamed; // decoded name -> its first entry
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Some servers answer NLST with paths; the entry is the last part.
        const QByteArray wire = line.mid(line.lastIndexOf('/') + 1);
        if (wire.isEmpty() || wire == "." || wire == ".." || listed.contains(wire))
            continue;
        listed.insert(wire);
        ListedName entry{decodedName(wire), wire, !hasControlCharacter(wire)};
        const auto same = entryNamed.constFind(entry.name);
        if (same != entryNamed.cend()) {
            // Two byte sequences read alike: the name shown cannot tell which one is meant.
            entries[*same].addressable = false;
            entry.addressable = false;
        } else {
            entryNamed.insert(entry.name, int(entries.size()));
        }
        entries << entry;
    }
    return entries;
}
