#pragma once

#include <QString>
#include <QStringList>

// The composer's list of recipients: one line per recipient, the address followed by one
// separator character ("," when the program writes the line; "," or ";" when typed or
// pasted, or none). Blank lines are no one.
namespace RecipientList {

// The line the program writes for an address.
QString lineFor(const QString& address);
// The recipient lines of the list's text.
QStringList lines(const QString& text);
// The address of a line: the line without surrounding blanks, less a final "," or ";".
QString addressOf(const QString& line);
QStringList addresses(const QStringList& lines);
// The lines whose address the program's e-mail check refuses, as they stand.
QStringList invalidLines(const QStringList& lines);
// Whole minutes a send is expected to take: three seconds per message, rounded down.
int estimatedMinutes(int recipients);

} // namespace RecipientList
