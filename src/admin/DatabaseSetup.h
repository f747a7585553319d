#pragma once

#include "data/DatabaseTarget.h"

#include <QString>

class QSqlDatabase;

// Creation and first filling of the program's databases, for the installer tool, the demo
// installation and the tests. The schema and the municipalities data are built into the
// tool.
namespace DatabaseSetup {

// Asynchronous writes speed up filling a throw-away database (tests, benchmarks); production
// databases keep forced writes.
enum class Writes { Forced, Asynchronous };

// A new main database (WIN1252) with every table and generator of the schema.
void createMainDatabase(const DatabaseTarget& target, Writes writes = Writes::Forced);

// A new municipalities database (UTF8) with table COM filled from the shipped comuni.csv
// (or from csvPath when given). Returns the number of rows loaded.
int createComuniDatabase(const DatabaseTarget& target, const QString& csvPath = {});

// A file built into the tool (":/db/schema.sql", ":/reports/..."). Throws AppError.
QByteArray readResource(const QString& path);

// Adds a program user; level "A" or "C". Throws AppError on a bad level or a duplicate.
void addUser(QSqlDatabase& db, const QString& usn, const QString& psw, const QString& level);

} // namespace DatabaseSetup
