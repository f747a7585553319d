/*
 * Builds the Italian texts shown to the operator when a write meets a row that another user
 * changed or deleted, and asks or tells through Prompter. rowName names the row by table-specific
 * columns, columnLines lists each conflicting column with values formatted by valueText, and the
 * two public functions wrap these into a question or a notice.
 */
#include "ConflictQuestions.h"

#include "Dataset.h"
#include "VariantCompare.h"
#include "common/Prompter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

const char* const kChangedCaption = "Zelva: dati modificati da un altro utente";
const char* const kGoneCaption = "Zelva: record eliminato da un altro utente";
const char* const kKeepMine = "Mantieni i miei valori";
const char* const kTakeStored = "Prendi quelli registrati";

// Formats one value for display: null as "(vuoto)", a PSW column masked whatever its value,
// strings quoted, dates as dd/MM/yyyy, and values that pass isWholeNumber with locale grouping, so
// 12345 reads "12.345" in an Italian locale.
QString valueText(const Dataset& dataset, int column, const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("(vuoto)");
    if (dataset.fields()[column].name.compare(QLatin1String("PSW"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("********"); // passwords stay masked on screen
    switch (value.typeId()) {
    case QMetaType::QString:
        return u'"' + value.toString() + u'"';
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return isWholeNumber(value) ? QLocale().toString(value.toLongLong()) : value.toString();
    }
}

// Gives an empty string when the dataset has no such column, so rowName still forms its sentence.
QString text(const Dataset& dataset, const SqlRow& row, const char* column) {
    const int i = dataset.fieldIndex(QLatin1String(column));
    return i < 0 ? QString() : row[i].toString();
}

// The row as the operator knows it: "l'iscritto ROSSI MARIO", "la scuola ...".
QString rowName(const Dataset& dataset, const SqlRow& row) {
    // Datasets are told apart by name(); unknown names fall through to the key form at the end.
    const QString& name = dataset.name();
    if (name == QLatin1String("ISC"))
        return QStringLiteral("l'iscritto %1 %2")
            .arg(text(dataset, row, "COGN"), text(dataset, row, "NOME"));
    if (name == QLatin1String("SCU"))
        return QStringLiteral("la scuola %1").arg(text(dataset, row, "NOME"));
    if (name == QLatin1String("CLA"))
        return QStringLiteral("la classe di concorso %1").arg(text(dataset, row, "SIDI"));
    if (name == QLatin1String("QUA"))
        return QStringLiteral("la qualifica %1").arg(text(dataset, row, "DES"));
    if (name == QLatin1String("UTN"))
        return QStringLiteral("l'utente %1").arg(text(dataset, row, "USN"));
    if (name == QLatin1String("POLL"))
        return QStringLiteral("il sondaggio \"%1\"").arg(text(dataset, row, "TIT"));
    if (name == QLatin1String("POLLRIS"))
        return QStringLiteral("la risposta \"%1\"").arg(text(dataset, row, "RIS"));
    // Looked up before the LISTEDES test, so a LISTEDES dataset without DATA falls through to the
    // generic key text.
    const int data = dataset.fieldIndex(QStringLiteral("DATA"));
    if (name == QLatin1String("LISTEDES") && data >= 0)
        return QStringLiteral("la descrizione delle liste del %1")
            .arg(valueText(dataset, data, row[data]));
    // Generic form: key values joined by '/', e.g. keys 7 and 2024 on table X give "il record
    // 7/2024 di X"; a negative key index contributes an empty part.
    QStringList key;
    for (const int i : dataset.keyIndexes())
        key << (i >= 0 ? row[i].toString() : QString());
    return QStringLiteral("il record %1 di %2").arg(key.join(u'/'), dataset.table());
}

QString columnLines(const Dataset& dataset, const RowConflictError& conflict) {
    QStringList lines;
    for (const int i : conflict.columns()) {
        const QString mine = valueText(dataset, i, conflict.mine()[i]);
        const QString& column = dataset.fields()[i].name;
        // For a row that is gone, only the operator's own value is listed; otherwise the stored
        // and own values appear side by side.
        lines << (conflict.rowGone()
                      ? QStringLiteral("%1: %2").arg(column, mine)
                      : QStringLiteral("%1: registrato %2, tuo %3")
                            .arg(column, valueText(dataset, i, conflict.stored()[i]), mine));
    }
    return lines.join(u'\n');
}

} // namespace

namespace ConflictQuestions {

std::optional<ConflictChoice> askWhichToKeep(Prompter& prompter, const Dataset& dataset,
                                             const RowConflictError& conflict) {
    const QString question =
        QStringLiteral("Mentre modificavi %1, un altro utente ha registrato valori diversi:\n\n"
                       "%2\n\n\"Mantieni i miei valori\": le tue modifiche sostituiscono quelle "
                       "registrate.\n\"Prendi quelli registrati\": il record mostra i dati "
                       "registrati e le tue modifiche a questo record non vengono salvate.")
            .arg(rowName(dataset, conflict.mine()), columnLines(dataset, conflict));
    // The option order matters: index 0 maps to KeepMine and index 1 to TakeStored below.
    const std::optional<int> chosen =
        prompter.choose(QString::fromUtf8(kChangedCaption), question,
                        {QString::fromUtf8(kKeepMine), QString::fromUtf8(kTakeStored)});
    if (!chosen)
        return std::nullopt;
    return *chosen == 0 ? ConflictChoice::KeepMine : ConflictChoice::TakeStored;
}

void tellRowGone(Prompter& prompter, const Dataset& dataset, const RowConflictError& gone) {
    const QString row = rowName(dataset, gone.mine());
    // A delete that finds the row gone only informs, since the intended outcome already holds; an
    // update lost its changes, so it warns and lists them.
    if (gone.write() == RowConflictError::Write::Delete) {
        prompter.information(
            QString::fromUtf8(kGoneCaption),
            QStringLiteral("Un altro utente aveva già eliminato dal database %1.").arg(row));
        return;
    }
    prompter.warning(
        QString::fromUtf8(kGoneCaption),
        QStringLiteral("Un altro utente ha eliminato dal database %1: le tue "
                       "modifiche non sono state salvate.\n\nI valori non salvati:\n%2")
            .arg(row, columnLines(dataset, gone)));
}

} // namespace ConflictQuestions
