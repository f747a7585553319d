#pragma once

#include <QString>
#include <QStringList>

// The statements of an SQL script: lines starting with "--" are comments, and a statement
// ends with a semicolon at the end of a line.
QStringList splitSqlScript(const QString& script);
