/*
 * Splits a script line by line: blank and comment lines are skipped, any text after -- on a line
 * is dropped, and a statement closes when a line's code ends with a semicolon, which is removed.
 */
#include "SqlScript.h"

QStringList splitSqlScript(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& rawLine : script.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        const qsizetype comment = rawLine.indexOf(QLatin1String("--"));
        QString code = (comment >= 0 ? rawLine.left(comment) : rawLine).trimmed();
        // Lines of one statement are joined with newlines.
        if (!current.isEmpty())
            current += u'\n';
        if (code.endsWith(u';')) {
            code.chop(1);
            current += code;
            statements << current.trimmed();
            current.clear();
        } else {
            current += code;
        }
    }
    // A last statement without a closing semicolon is still returned.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}
