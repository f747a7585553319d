#pragma once

#include <QByteArray>

class Dataset;

// The files written from the members as the members list shows them (filter and order).

// One line per member holding its e-mail address as stored (an empty line without one),
// each ended by CR LF, in Windows-1252.
QByteArray mailListFile(const Dataset& members);

// The contacts layout of an address book's CSV import: a header and one line per member,
// 21 fields separated by commas and never quoted (a comma inside a value shifts the
// fields after it), each line ended by a single CR, in UTF-16 little endian without a
// byte-order mark.
QByteArray contactsFile(const Dataset& members);
