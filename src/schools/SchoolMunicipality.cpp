/*
 * Lists the municipalities of a province that are in force on a given day and decides whether a
 * name fits SCU.COMUNE. The query binds the day twice, once against the start date and once
 * against the end date. whyNotStorable checks the length first and only then looks for letters
 * that cannot survive Windows-1252.
 */
#include "SchoolMunicipality.h"

#include "common/Windows1252.h"
#include "data/Connection.h"

namespace SchoolMunicipality {

namespace {

// A NULL start or end date means "since always" or "still in being".
const QString kCurrentOfProvince = QStringLiteral("SELECT COMUNE FROM COM WHERE PROV = ? "
                                                  "AND (DATA_INIZIO IS NULL OR DATA_INIZIO <= ?) "
                                                  "AND (DATA_FINE IS NULL OR DATA_FINE >= ?)");

// Each character is encoded and decoded on its own; one that comes back different cannot be
// stored. Such letters are listed once each, in order of first appearance.
QString lettersOutsideCodePage(const QString& name) {
    QString outside;
    for (const QChar c : name) {
        if (decodeWindows1252(encodeWindows1252(QString(c))) != c && !outside.contains(c))
            outside += c;
    }
    return outside;
}

} // namespace

QStringList currentNames(Connection& comuni, const QString& province, const QDate& day) {
    // Only the first column of each row is used.
    const SqlResult result = comuni.select(kCurrentOfProvince, {province, day, day});
    QStringList names;
    for (const SqlRow& row : result.rows)
        names << row.front().toString();
    return names;
}

QString whyNotStorable(const QString& name) {
    // size() counts UTF-16 code units, so a 31-character name fails against the width of 30.
    if (name.size() > kColumnWidth) {
        return QStringLiteral("è lungo %1 caratteri, ma il comune della scuola ne può "
                              "contenere al massimo %2: non è stato inserito.\n"
                              "Scrivilo in forma abbreviata nel campo Comune.")
            .arg(name.size())
            .arg(kColumnWidth);
    }
    const QString outside = lettersOutsideCodePage(name);
    if (!outside.isEmpty()) {
        return QStringLiteral("contiene lettere (%1) che il database delle scuole non può "
                              "memorizzare: non è stato inserito.\n"
                              "Scrivilo nel campo Comune senza quelle lettere.")
            .arg(outside);
    }
    return QString();
}

} // namespace SchoolMunicipality
