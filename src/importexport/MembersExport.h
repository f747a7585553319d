#pragma once

#include <QByteArray>
#include <QStringList>

class Dataset;

// The files written from the members as the members list shows them (filter and order).

struct MembersFile {
    QByteArray bytes;
    int members = 0;
    // The values that begin with "=", "+", "-" or "@", which a spreadsheet program may read
    // as formulas, each as "riga N, FIELD: value" (N the line of the file).
    QStringList formulaLike;
};

// One line per member holding its e-mail address as stored (an empty line without one),
// each ended by CR LF, in Windows-1252.
MembersFile mailListFile(const Dataset& members);

// The contacts layout of an address book's CSV import: a header and one line per member,
// 21 fields separated by commas, each line ended by a single CR, in UTF-16 little endian
// without a byte-order mark. A field that holds a comma, a double quote, CR or LF is enclosed
// in double quotes with its double quotes doubled; no other field is quoted. The mobile
// number gets the Italian prefix "+39" unless it has an international prefix already ("+"
// or "00", which becomes "+"); an empty number stays empty.
MembersFile contactsFile(const Dataset& members);
