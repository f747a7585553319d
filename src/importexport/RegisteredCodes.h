#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// The fiscal codes of the register, as keys (NationalValues::codeKey: without surrounding
// blanks, in upper case).
namespace RegisteredCodes {

// Every code of the register.
QSet<QString> all(Connection& connection);

// Which of these keys the register holds now, looked up one by one through the index on
// CF: stored as the key or in small letters (trailing blanks compare equal in the
// database). Runs inside the caller's unit of work (its transaction sees its own rows).
QSet<QString> among(Connection& connection, const QStringList& keys);

} // namespace RegisteredCodes
