/*
 * Parses the municipalities CSV. The header must equal the nine column names exactly, and each
 * later row must have nine fields with a 4-character code. Dates follow a year-only convention and
 * an open-end convention.
 */
#include "ComuniCsv.h"

#include "common/AppError.h"

#include <QStringList>

namespace {

const QStringList kHeader = {"COMUNE", "CODCOM", "PROV",   "CAP",        "PRETEL",
                             "NAZIONE", "ATTIVO", "DATA_INIZIO", "DATA_FINE"};

// "" and an end date of "9999-12-31" give an invalid date. "1927" gives 1927-01-01. Other text is
// read as ISO, and text that does not parse gives an invalid date without an error.
QDate parseDate(const QString& text, bool isEnd) {
    if (text.isEmpty() || (isEnd && text == QLatin1String("9999-12-31")))
        return {};
    if (text.size() == 4)
        return QDate(text.toInt(), 1, 1);
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

QVector<ComuneRow> parseComuniCsv(const QByteArray& utf8) {
    const QStringList lines = QString::fromUtf8(utf8).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first().trimmed().split(u';') != kHeader)
        throw AppError(QStringLiteral("Intestazione del file dei comuni non riconosciuta."));
    QVector<ComuneRow> rows;
    rows.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].trimmed().split(u';');
        // With i = 2, the third kept line, the message says "Riga 3".
        if (f.size() != kHeader.size() || f[1].size() != 4) {
            throw AppError(
                QStringLiteral("Riga %1 del file dei comuni non valida.").arg(i + 1));
        }
        rows.append({f[0], f[1], f[2], f[3], f[4], f[5], f[6], parseDate(f[7], false),
                     parseDate(f[8], true)});
    }
    return rows;
}
