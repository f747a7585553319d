/*
 * Prepares an office installation from the command line. readValues reads and checks every option
 * into a list of key/value pairs, throwing UsageError on a missing or bad one before anything is
 * created. runInitCommand then requires exactly one folder argument, creates NewInstallation in
 * it, writes every non-empty value (secrets scrambled), places the window, builds the
 * municipalities database and copies the sample reports. finish() comes last, so a failure at any
 * earlier step leaves no settings file. A summary and the next command to run are printed at the
 * end.
 */
#include "InitCommand.h"

#include "AdminArgs.h"
#include "AdminCommands.h"
#include "NewInstallation.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextStream>

const char* const kInitUsage =
    "Uso: zelvano-admin init CARTELLA --provincia PR --citta CITTA [OPZIONI]\n"
    "\n"
    "Prepara in CARTELLA l'installazione di un ufficio: il file ZelvaConf.ini con la\n"
    "sezione [INSTALLAZIONE], le cartelle del programma, il database dei comuni e i\n"
    "modelli di report di esempio in Zelvano_Report (un modello già presente con lo\n"
    "stesso nome resta com'è).\n"
    "\n"
    "  --provincia PR             sigla della provincia della sede (due lettere)\n"
    "  --citta CITTA              città della sede\n"
    "  --server HOST              server Firebird del database principale (senza:\n"
    "                             un file locale aperto dal programma stesso)\n"
    "  --porta N                  porta del server (3050 se manca)\n"
    "  --database PERCORSO        database principale (/var/db/ZELVANO.FDB se manca)\n"
    "  --database-test PERCORSO   database di prova\n"
    "  --server-backup HOST       server per lo strumento di backup, se diverso\n"
    "  --porta-backup N           porta del server di backup (senza: quella del\n"
    "                             database sullo stesso server, altrimenti 3050)\n"
    "  --portale URL              indirizzo del portale web\n"
    "  --portale-test URL         indirizzo del portale di prova\n"
    "  --home-page URL            home page della sede\n"
    "  --assistenza INDIRIZZO     indirizzo e-mail dell'assistenza\n"
    "  --account-produttore NOME  utente di posta dell'assistenza\n"
    "\n"
    "L'account del database si legge da ISC_USER (SYSDBA se manca) e ISC_PASSWORD, mai\n"
    "dalla riga di comando; con --server la password è obbligatoria.\n";

namespace {

using namespace AdminArgs;

// One value of the installation section.
struct Value {
    // A key constant of Installation.
    const char* key;
    QString text;
    // True values are written with setSecret, so they are stored scrambled.
    bool secret = false;
};

// Options written as they are typed.
struct PlainOption {
    const char* name;
    const char* key;
};

// Each entry is taken out of the arguments by readValues; the --server entry also decides whether
// a password is required.
const PlainOption kPlainOptions[] = {
    {"--server", Installation::kDatabaseServer},
    {"--database", Installation::kDatabasePath},
    {"--database-test", Installation::kTestDatabasePath},
    {"--server-backup", Installation::kBackupServer},
    {"--portale", Installation::kPortalHost},
    {"--portale-test", Installation::kTestPortalHost},
    {"--home-page", Installation::kHomePage},
    {"--assistenza", Installation::kSupportAddress},
    {"--account-produttore", Installation::kMakerMailAccount},
};

// A blank value counts as missing: "--citta '  '" fails like no --citta.
QString required(QStringList& args, const QString& option, const QString& what) {
    const QString text = takeOption(args, option).trimmed();
    if (text.isEmpty())
        throw UsageError{QStringLiteral("manca %1 (%2)").arg(what, option)};
    return text;
}

// Upper-cased on return: "mo" becomes "MO".
QString province(QStringList& args) {
    static const QRegularExpression twoLetters(QStringLiteral("^[A-Za-z]{2}$"));
    const QString text =
        required(args, QStringLiteral("--provincia"), QStringLiteral("la provincia della sede"));
    if (!twoLetters.match(text).hasMatch())
        throw UsageError{QStringLiteral("provincia non valida: \"%1\" (due lettere)").arg(text)};
    return text.toUpper();
}

// Optional: an absent port gives an empty text, which runInitCommand skips, so the key is not
// written. "70000" or "abc" is refused; "3050" is kept as typed text.
QString port(QStringList& args, const QString& option) {
    const QString text = takeOption(args, option).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!text.isEmpty() && (!ok || value < 1 || value > 65535))
        throw UsageError{QStringLiteral("porta non valida: \"%1\"").arg(text)};
    return text;
}

// The program's account on the database: the one every command of the tool reads.
QList<Value> account(bool onServer) {
    // Read only from the environment; ISC_USER defaults to SYSDBA, and no local password is ever
    // written.
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    if (onServer && password.isEmpty())
        throw UsageError{QStringLiteral("manca la password del database: impostare ISC_PASSWORD")};
    // The local copy and the municipalities database are files of the embedded engine, which
    // asks for no password.
    return {{Installation::kRemoteUser, qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"))},
            {Installation::kRemotePassword, password, true},
            {Installation::kLocalUser, QStringLiteral("SYSDBA")}};
}

// Every value of the command line, checked before anything is written.
QList<Value> readValues(QStringList& args) {
    // Province is checked first, so a command missing both province and city reports the province.
    QList<Value> values{{Installation::kHomeProvince, province(args)},
                        {Installation::kHomeCity, required(args, QStringLiteral("--citta"),
                                                           QStringLiteral("la città della sede"))
                                                      .toUpper()},
                        {Installation::kDatabasePort, port(args, QStringLiteral("--porta"))},
                        {Installation::kBackupPort, port(args, QStringLiteral("--porta-backup"))}};
    bool onServer = false;
    for (const PlainOption& option : kPlainOptions) {
        const QString text = takeOption(args, QLatin1String(option.name)).trimmed();
        values.append({option.key, text});
        // qstrcmp compares the texts of the two keys, not their pointers.
        if (qstrcmp(option.key, Installation::kDatabaseServer) == 0)
            onServer = !text.isEmpty();
    }
    values.append(account(onServer));
    return values;
}

} // namespace

int runInitCommand(QStringList args) {
    // Options come out of args before the count check, so only the folder is left; every value is
    // checked before the folder is touched.
    const QList<Value> values = readValues(args);
    expectCount(args, 1);

    NewInstallation setup(args[0]);
    for (const Value& value : values) {
        // An option that was not given leaves its key absent from the section rather than written
        // empty.
        if (value.text.isEmpty())
            continue;
        if (value.secret)
            setup.setSecret(value.key, value.text);
        else
            setup.setValue(value.key, value.text);
    }
    setup.placeWindow();
    const int municipalities = setup.createComuniDatabase();
    const NewInstallation::SampleReports reports = setup.copySampleReports();
    // The settings file is put in place only after the database and the reports exist.
    setup.finish();

    const QString folder = QDir::toNativeSeparators(setup.folder().path());
    out() << "Installazione preparata in " << folder << Qt::endl
          << "Database dei comuni: " << municipalities << " righe" << Qt::endl
          << "Modelli di report di esempio in "
          << QDir::toNativeSeparators(setup.folder().reports()) << ": " << reports.copied.size()
          << " copiati" << Qt::endl;
    if (!reports.kept.isEmpty()) {
        out() << "Lasciati com'erano (già presenti): " << reports.kept.join(QStringLiteral(", "))
              << Qt::endl;
    }
    // The installation has no program user yet; the hint shows the add-user command that creates
    // an administrator.
    out() << "Passo successivo: zelvano-admin add-user --install " << folder << " UTENTE PASSWORD A"
          << Qt::endl;
    return kAdminOk;
}
