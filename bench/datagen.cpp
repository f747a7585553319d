// Fills a new main database with N synthetic members (and schools, classes, polls with
// their votes, list descriptions, messages) for the benchmarks.
//   zelvano-datagen DATABASE [--iscritti N] [--seme S]
#include "admin/DatabaseSetup.h"
#include "admin/SyntheticRegister.h"
#include "common/AppError.h"
#include "data/DatabaseCreator.h"
#include "data/QibaseDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr), out(stdout);
    const auto takeOption = [&args](const char* name, const QString& fallback) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        if (i < 0 || i + 1 >= args.size())
            return fallback;
        const QString value = args[i + 1];
        args.remove(i, 2);
        return value;
    };
    const int members = takeOption("--iscritti", QStringLiteral("100000")).toInt();
    const quint32 seed = takeOption("--seme", QStringLiteral("1")).toUInt();
    if (args.size() != 1 || members < 1) {
        err << "Uso: zelvano-datagen DATABASE [--iscritti N] [--seme S]\n";
        return 2;
    }
    DatabaseTarget target = DatabaseTarget::fromDatabaseText(args[0]);
    if (target.isEmbedded())
        target.path = QDir(target.path).absolutePath();
    target.user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    target.password = qEnvironmentVariable("ISC_PASSWORD");
    try {
        QElapsedTimer timer;
        timer.start();
        DatabaseSetup::createMainDatabase(target);
        DatabaseCreator::setForcedWrites(target, false);
        QibaseDatabase db(target);
        SyntheticRegister data(db.handle(), seed);
        data.addSchools();
        data.addClasses();
        data.addQualifications();
        data.addMembers(members);
        data.addListDescriptions();
        data.addPolls();
        data.addMessages();
        out << members << " iscritti generati in " << timer.elapsed() / 1000.0 << " s\n";
    } catch (const AppError& e) {
        err << "Errore: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
