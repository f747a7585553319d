#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One entry of a name listing (NLST).
struct ListedName {
    QString name;    // as shown (see decodedName)
    QByteArray wire; // the bytes the server listed, which commands about the entry send back
    // False for a name that no command can carry (a control character) or that reads the
    // same as another entry's once decoded: such an entry is shown, never acted upon.
    bool addressable = true;
};

// The entries of a name listing as the server sent it, in its order, without "." and "..".
// Names keep their blanks; a line may end in CR LF or LF.
QList<ListedName> namesOfListing(const QByteArray& listing);

// A name as the server sent it, for the operator: UTF-8, or Windows-1252 (what older
// servers and Windows clients leave behind) when the bytes are not valid UTF-8.
QString decodedName(const QByteArray& wire);

// True when the bytes hold a control character, which would end or corrupt a command.
bool hasControlCharacter(const QByteArray& wire);
