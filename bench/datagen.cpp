// Fills a new main database with N synthetic members (and schools, classes, polls with
// their votes, list descriptions, messages) for the benchmarks.
//   zelvano-datagen DATABASE [--iscritti N] [--seme S]
#include "admin/AdminArgs.h"
#include "admin/DatabaseSetup.h"
#include "admin/SyntheticRegister.h"
#include "common/AppError.h"
#include "data/QibaseDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace AdminArgs;

namespace {

// Exit 2 is the same status the admin tool uses for a command line that does not fit.
int usage(QTextStream& err) {
    err << "Uso: zelvano-datagen DATABASE [--iscritti N] [--seme S]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so after the options are taken only DATABASE should remain.
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr), out(stdout);
    int members = 0;
    quint32 seed = 0;
    try {
        // Non-numeric text gives 0 from toInt, which the check below refuses. A non-numeric seed
        // also gives 0 but is accepted.
        members = takeOption(args, QStringLiteral("--iscritti"), QStringLiteral("100000")).toInt();
        seed = takeOption(args, QStringLiteral("--seme"), QStringLiteral("1")).toUInt();
    } catch (const UsageError&) {
        return usage(err);
    }
    // Exactly one argument must remain. An unknown option or a leftover word counts as an extra
    // one.
    if (args.size() != 1 || members < 1)
        return usage(err);
    const DatabaseTarget target = targetFromText(args[0]);
    try {
        QElapsedTimer timer;
        timer.start();
        // Asynchronous writes. The database must exist before QibaseDatabase opens it below.
        DatabaseSetup::createMainDatabase(target, DatabaseSetup::Writes::Asynchronous);
        QibaseDatabase db(target);
        SyntheticRegister(db.handle(), seed)
            .fill(members, SyntheticRegister::Contents::WithPollsAndMessages);
        // The timer covers creation and filling. Milliseconds over 1000.0 give seconds with a
        // fraction: 2500 ms prints 2.5.
        out << members << " iscritti generati in " << timer.elapsed() / 1000.0 << " s\n";
    } catch (const AppError& e) {
        err << "Errore: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
