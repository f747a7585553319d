/*
 * Dispatches one zelvano-admin command line to a handler looked up by its first word. Each handler
 * takes its options out of a copy of the arguments, then checks how many positional ones remain. A
 * UsageError from the handler prints the command's usage text and exits 2. An AppError prints the
 * message and exits 1. --help and --version are answered before any lookup.
 */
#include "AdminCommands.h"

#include "AdminArgs.h"
#include "DatabaseSetup.h"
#include "DemoInstallation.h"
#include "FiscalCodeCommand.h"
#include "ImportCommands.h"
#include "InitCommand.h"
#include "ReportCommand.h"
#include "ZelvanoVersion.h"
#include "appbase/Installation.h"
#include "common/AppError.h"
#include "data/QibaseDatabase.h"

#include <QDir>
#include <QTextStream>
#include <functional>
#include <map>

namespace {

using namespace AdminArgs;

// The general usage text. The commands that have no usage of their own also show it.
const char* const kUsage =
    "Uso: zelvano-admin COMANDO [ARGOMENTI]\n"
    "\n"
    "  create-db DATABASE [--scrittura-asincrona]\n"
    "                                   crea il database principale vuoto (la scrittura\n"
    "                                   asincrona solo per database di prova)\n"
    "  init CARTELLA --provincia PR --citta CITTA [OPZIONI]\n"
    "                                   prepara l'installazione di un ufficio\n"
    "                                   (zelvano-admin init --help per le opzioni)\n"
    "  create-comuni DATABASE [--csv F] crea il database dei comuni (COMUNI.FDB)\n"
    "  add-user [--db DATABASE | --install CARTELLA] UTENTE PASSWORD LIVELLO\n"
    "                                   aggiunge un utente del programma (livello A o C)\n"
    "  demo CARTELLA [--iscritti N]     crea un'installazione dimostrativa\n"
    "  cf calcola COGNOME NOME SESSO DATA CODICE\n"
    "                                   calcola il codice fiscale (SESSO M o F,\n"
    "                                   DATA AAAA-MM-GG, CODICE del comune)\n"
    "  cf verifica TESTO                SI se il testo ha la forma di un codice fiscale\n"
    "  cf decodifica CODICE [--comuni PATH]\n"
    "                                   sesso, data e comune di nascita del codice\n"
    "  import-grid FILE                 stampa la tabella che la scheda di importazione\n"
    "                                   mostrerebbe per FILE (celle separate da TAB)\n"
    "  import-national DATABASE FILE [--aggiorna] [--prova]\n"
    "                                   importa (o con --aggiorna aggiorna) gli iscritti\n"
    "                                   dal file del database nazionale; --prova mostra\n"
    "                                   solo i conteggi e non scrive nulla\n"
    "  report MODELLO USCITA [--install CARTELLA | --db DATABASE] [--csv-pagine]\n"
    "                                   stampa un modello di report sui dati del database\n"
    "                                   in USCITA (.pdf, .xlsx, .docx o .csv); il CSV ha\n"
    "                                   solo le righe di dati, con --csv-pagine tutti i\n"
    "                                   testi delle pagine\n"
    "\n"
    "  --version                        mostra la versione\n"
    "\n"
    "DATABASE è un file locale oppure host:percorso (host/porta:percorso) su un server\n"
    "Firebird; l'account del server si legge da ISC_USER e ISC_PASSWORD.\n";

// args is taken by value, so taking options out changes only this copy.
int createDb(QStringList args) {
    // The flag is taken before the count; otherwise a present flag would count as a second
    // argument.
    const bool asyncWrites = takeFlag(args, QStringLiteral("--scrittura-asincrona"));
    expectCount(args, 1);
    DatabaseSetup::createMainDatabase(targetFromText(args[0]),
                                      asyncWrites ? DatabaseSetup::Writes::Asynchronous
                                                  : DatabaseSetup::Writes::Forced);
    out() << "Database creato: " << args[0] << Qt::endl;
    return kAdminOk;
}

int createComuni(QStringList args) {
    // When the option is absent it comes back empty, and createComuniDatabase then reads the
    // shipped file.
    const QString csv = takeOption(args, QStringLiteral("--csv"));
    expectCount(args, 1);
    const int rows = DatabaseSetup::createComuniDatabase(targetFromText(args[0]), csv);
    out() << "Database dei comuni creato: " << args[0] << " (" << rows << " righe)" << Qt::endl;
    return kAdminOk;
}

int addUser(QStringList args) {
    // Both options are taken before the count. --db wins when both are given, and with neither the
    // current folder is treated as the installation.
    const QString db = takeOption(args, QStringLiteral("--db"));
    const QString install = takeOption(args, QStringLiteral("--install"));
    expectCount(args, 3);
    const DatabaseTarget target =
        db.isEmpty() ? installationTarget(install.isEmpty() ? QStringLiteral(".") : install)
                     : targetFromText(db);
    QibaseDatabase conn(target);
    DatabaseSetup::addUser(conn.handle(), args[0], args[1], args[2]);
    out() << "Utente aggiunto: " << args[0] << " (livello " << args[2] << ")" << Qt::endl;
    return kAdminOk;
}

int demo(QStringList args) {
    const QString count = takeOption(args, QStringLiteral("--iscritti"));
    expectCount(args, 1);
    bool ok = true;
    // The default is 400. "--iscritti abc" gives ok false and "--iscritti 0" gives 0; both end in
    // UsageError. "--iscritti" with no value already throws from takeOption.
    const int members = count.isEmpty() ? 400 : count.toInt(&ok);
    if (!ok || members < 1)
        throw UsageError{QStringLiteral("numero di iscritti non valido: %1").arg(count)};
    // The administrator's user and password come back from the creation and are printed so they
    // can be used to log in.
    const DemoCredentials admin = DemoInstallation::create(args[0], members);
    out() << "Installazione dimostrativa creata in " << QDir(args[0]).absolutePath() << Qt::endl
          << "Amministratore: " << admin.user << Qt::endl
          << "Password: " << admin.password << Qt::endl;
    return kAdminOk;
}

// A command and the usage text shown when its command line does not fit.
struct Command {
    // run receives the arguments after the command name.
    std::function<int(QStringList)> run;
    const char* usage;
};

} // namespace

int runAdminCommand(const QStringList& args) {
    // The table is built once, on the first call.
    static const std::map<QString, Command> commands = {
        {QStringLiteral("create-db"), {createDb, kUsage}},
        {QStringLiteral("create-comuni"), {createComuni, kUsage}},
        {QStringLiteral("add-user"), {addUser, kUsage}},
        {QStringLiteral("demo"), {demo, kUsage}},
        {QStringLiteral("init"), {runInitCommand, kInitUsage}},
        {QStringLiteral("cf"), {runFiscalCodeCommand, kFiscalCodeUsage}},
        {QStringLiteral("import-grid"), {runImportGridCommand, kUsage}},
        {QStringLiteral("import-national"), {runImportNationalCommand, kUsage}},
        {QStringLiteral("report"), {runReportCommand, kUsage}}};
    // With no arguments the usage goes to stderr with exit 2; with a plain --help it goes to
    // stdout with exit 0.
    if (args.isEmpty() || args[0] == QLatin1String("--help")) {
        (args.isEmpty() ? err() : out()) << kUsage;
        return args.isEmpty() ? kAdminUsage : kAdminOk;
    }
    if (args[0] == QLatin1String("--version")) {
        out() << "zelvano-admin " << ZELVANO_VERSION << Qt::endl;
        return kAdminOk;
    }
    const auto command = commands.find(args[0]);
    if (command == commands.end()) {
        err() << "Comando sconosciuto: " << args[0] << "\n\n" << kUsage;
        return kAdminUsage;
    }
    // Only exactly "COMANDO --help" prints that command's usage. --help alongside other arguments
    // is passed on to the command.
    if (args.size() == 2 && args[1] == QLatin1String("--help")) {
        out() << command->second.usage;
        return kAdminOk;
    }
    try {
        // mid(1) drops the command name before the handler sees the list.
        return command->second.run(args.mid(1));
    } catch (const UsageError& e) {
        err() << args[0] << ": " << e.message << "\n\n" << command->second.usage;
        return kAdminUsage;
    } catch (const AppError& e) {
        err() << "Errore: " << e.message() << Qt::endl;
        return kAdminFailed;
    }
}
