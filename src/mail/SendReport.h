#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class Dataset;

// The report of one send: a Windows-1252 text file in the folder "Zelvano_Mail-Inviate",
// named after the send stamp and the number of addresses sent. A report never replaces
// another: a name already taken gets a numbered suffix.
namespace SendReport {

inline constexpr const char* kFolderName = "Zelvano_Mail-Inviate";
inline constexpr const char* kNotSent = "NON INVIATA";
inline constexpr const char* kOutcomeUnknown = "ESITO SCONOSCIUTO";

// appPath + "Zelvano_Mail-Inviate".
QString folder(const QString& appPath);

// The send stamp: year, month, day, "_", hour, minute, second ("2025-03-07_09-05-02").
QString stamp(const QDateTime& when);

// Each member's address with "surname name", first row wins, from the rows the dataset
// shows now.
QHash<QString, QString> memberNames(const Dataset& members);

// A line of the composer's list of e-mails not sent: the address, followed by
// "=ESITO SCONOSCIUTO" when the message may have arrived all the same.
QString failedLine(const QString& address, bool outcomeUnknown);

// The report's lines: title with date and time, subject, a rule, "surname name=address" for
// each sent address that belongs to a member, then "surname name=address=NON INVIATA" (or
// "=ESITO SCONOSCIUTO", as the failed line says) for each failed line (an address of no
// member with an empty name).
QStringList lines(const QDateTime& when, const QString& subject, const QStringList& sent,
                  const QStringList& failed, const QHash<QString, QString>& names);

// Writes the report (CR LF line ends, Windows-1252) under a free name in the folder and
// returns its path. Throws FileError when it cannot be written.
QString write(const QString& folder, const QString& stamp, int sentCount, const QStringList& lines);

} // namespace SendReport
