/*
 * Handles the "cf" command: runFiscalCodeCommand finds the operation by name in a static map and
 * hands it the remaining arguments. Each operation checks its argument count with expectCount and
 * each argument with a parse helper that throws UsageError, so nothing is printed for a bad
 * command line. Results go to standard output one per line. decodifica can also name the
 * birthplace, taking the municipalities database from --comuni or from the installation folder,
 * and it prints no COMUNE and PROV lines when neither is available.
 */
#include "FiscalCodeCommand.h"

#include "AdminArgs.h"
#include "AdminCommands.h"
#include "appbase/DataFolder.h"
#include "common/DataFolderChoice.h"
#include "data/QibaseDatabase.h"
#include "fiscalcode/ComuniLookup.h"
#include "fiscalcode/FiscalCode.h"
#include "fiscalcode/FiscalCodeDecoder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <functional>
#include <map>

const char* const kFiscalCodeUsage =
    "Uso: zelvano-admin cf calcola COGNOME NOME SESSO DATA CODICE\n"
    "     zelvano-admin cf verifica TESTO\n"
    "     zelvano-admin cf decodifica CODICE [--comuni PATH]\n"
    "\n"
    "SESSO è M o F, DATA è AAAA-MM-GG, CODICE è il codice catastale del comune o dello\n"
    "stato di nascita (una lettera e tre cifre). Senza --comuni la decodifica cerca il\n"
    "comune in Zelvano_Data/COMUNI.FDB dell'installazione, se c'è: la cartella in\n"
    "ZELVANO_INSTALLAZIONE, altrimenti quella accanto al programma o, per il programma\n"
    "installato nel sistema, la cartella dei dati dell'utente.\n";

namespace {

using namespace AdminArgs;

void printLine(const QString& line) {
    out() << line << Qt::endl;
}

// Only the exact uppercase letters pass: "m" is refused. Returns true for M.
bool parseSex(const QString& text) {
    if (text != QLatin1String("M") && text != QLatin1String("F"))
        throw UsageError{QStringLiteral("il sesso deve essere M o F, non \"%1\"").arg(text)};
    return text == QLatin1String("M");
}

// A date that does not exist, such as 2023-02-30, gives an invalid QDate and is refused like a
// malformed one.
QDate parseIsoDate(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        throw UsageError{
            QStringLiteral("data di nascita non valida: \"%1\" (formato AAAA-MM-GG)").arg(text)};
    }
    return date;
}

// A lowercase letter also passes, and the text comes back as typed, not uppercased: "f257" is
// returned as "f257".
QString parsePlaceCode(const QString& text) {
    static const QRegularExpression placeCode(QStringLiteral("^[A-Za-z][0-9]{3}$"));
    if (!placeCode.match(text).hasMatch()) {
        throw UsageError{
            QStringLiteral("codice del comune non valido: \"%1\" (una lettera e tre cifre)")
                .arg(text)};
    }
    return text;
}

// Only the emptiness test uses the trimmed text; the value is returned with its spaces.
QString nonBlank(const QString& text, const QString& what) {
    if (text.trimmed().isEmpty())
        throw UsageError{QStringLiteral("%1 vuoto").arg(what)};
    return text;
}

// Arguments are checked in order, so only the first bad one is reported.
int calcola(const QStringList& args) {
    expectCount(args, 5);
    CFInput input;
    input.surname = nonBlank(args[0], QStringLiteral("cognome"));
    input.name = nonBlank(args[1], QStringLiteral("nome"));
    input.male = parseSex(args[2]);
    input.birthDate = parseIsoDate(args[3]);
    input.placeCode = parsePlaceCode(args[4]);
    printLine(GeneraCF(input));
    return kAdminOk;
}

int verifica(const QStringList& args) {
    expectCount(args, 1);
    printLine(ControllaCF(args[0]) ? QStringLiteral("SI") : QStringLiteral("NO"));
    return kAdminOk;
}

// The municipalities database named by --comuni, else the installation's; empty when there
// is none.
QString comuniPath(const QString& option) {
    // A --comuni path must be an existing file and is returned as an absolute path.
    if (!option.isEmpty()) {
        if (!QFileInfo(option).isFile())
            throw UsageError{
                QStringLiteral("il database dei comuni \"%1\" non esiste").arg(option)};
        return QFileInfo(option).absoluteFilePath();
    }
    // The folder is the one DataFolderChoice picks for the running program; a folder with no
    // municipalities database gives an empty path, so decoding still works without it.
    const QString installed =
        DataFolder(DataFolderChoice::forRunningProgram({}).path).comuniDatabase();
    return QFileInfo(installed).isFile() ? installed : QString();
}

void printComune(const QString& databasePath, const QString& codCom) {
    // Only the user is set, so the database is opened with no password.
    DatabaseTarget target;
    target.path = databasePath;
    target.user = QStringLiteral("SYSDBA");
    QibaseDatabase db(target);
    const std::optional<ComuneRecord> row = ComuniLookup(db.handle()).findByCode(codCom);
    // An unknown code goes to the error stream and does not change the exit status, because the
    // decoded fields are already printed.
    if (!row) {
        err() << "Il codice " << codCom << " non è presente nel database dei comuni." << Qt::endl;
        return;
    }
    printLine(QStringLiteral("COMUNE=") + row->comune);
    printLine(QStringLiteral("PROV=") + row->prov);
}

int decodifica(QStringList args) {
    // --comuni is taken out first, so expectCount sees only the code.
    const QString comuniOption = takeOption(args, QStringLiteral("--comuni"));
    expectCount(args, 1);
    // Resolved before decoding, so a --comuni file that does not exist is reported even when the
    // code itself is bad.
    const QString database = comuniPath(comuniOption);
    const DecodedCF decoded = decodeFiscalCode(args[0]);
    if (!decoded.ok())
        throw UsageError{decoded.message};
    printLine(QStringLiteral("SESSO=") + decoded.sex);
    printLine(QStringLiteral("DATA=") + decoded.birthDate.toString(Qt::ISODate));
    printLine(QStringLiteral("CODCOM=") + decoded.placeCode);
    if (!database.isEmpty())
        printComune(database, decoded.placeCode);
    return kAdminOk;
}

} // namespace

int runFiscalCodeCommand(const QStringList& args) {
    static const std::map<QString, std::function<int(const QStringList&)>> operations = {
        {QStringLiteral("calcola"), calcola},
        {QStringLiteral("verifica"), verifica},
        {QStringLiteral("decodifica"), decodifica}};
    if (args.isEmpty())
        throw UsageError{QStringLiteral("manca l'operazione")};
    const auto operation = operations.find(args[0]);
    if (operation == operations.end())
        throw UsageError{QStringLiteral("operazione sconosciuta: %1").arg(args[0])};
    // The operation gets the arguments after its own name; a name that is not an exact key of the
    // map is a usage error.
    return operation->second(args.mid(1));
}
