#pragma once

#include "DatabaseTarget.h"

#include <QString>

class QSqlDatabase;

// Creates Firebird databases for the installer tool and the tests; the program itself never
// creates or alters a database.
namespace DatabaseCreator {

// Creates an empty database with the given default character set. Throws DatabaseError
// (e.g. when the file already exists or the server refuses).
void createEmpty(const DatabaseTarget& target, const QString& charset);

// Switches the database's forced (synchronous) writes on or off. Off speeds up bulk
// filling of throw-away databases (tests, benchmarks); production databases keep them on.
void setForcedWrites(const DatabaseTarget& target, bool on);

// Runs every statement of the script, each committed on its own. Throws DatabaseError
// naming the statement that failed.
void runScript(QSqlDatabase& db, const QString& script);

// createEmpty, then open the database and run the script.
void createWithScript(const DatabaseTarget& target, const QString& charset, const QString& script);

} // namespace DatabaseCreator
