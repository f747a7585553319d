/*
 * Finds or builds the benchmark database, then opens two ways into it before any benchmark runs.
 * The first is the Qt SQL connection named "bench-bare", which expectedRows and bareFetch look up
 * by name. The second is a Connection whose address sits in g_connection only while the benchmarks
 * run. g_target is set once from benchDatabase, so benchTarget and benchConnection only make sense
 * inside RunSpecifiedBenchmarks. A new database is written to a partial file named for this
 * process and renamed into place; first, partial files whose process has gone are deleted. The
 * memory helpers read the process's own kernel and allocator counters.
 */
#include "BenchDatabase.h"

#include "admin/DatabaseSetup.h"
#include "admin/SyntheticRegister.h"
#include "common/AppError.h"
#include "data/Connection.h"
#include "data/QibaseDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <fstream>
#include <malloc.h>

namespace {

// Points to the Connection on runBenchmarks' stack. benchConnection dereferences it, so it must
// not be called before runBenchmarks sets it or after it is set back to null.
Connection* g_connection = nullptr;
DatabaseTarget g_target;

DatabaseTarget embeddedTarget(const QString& path) {
    DatabaseTarget target;
    target.user = QStringLiteral("SYSDBA");
    target.path = path;
    return target;
}

// The row count of the members table. It is -1 when the query fails or opening throws AppError; no
// requested count equals -1, so benchDatabase then builds the file again.
long membersIn(const DatabaseTarget& target) {
    try {
        QibaseDatabase db(target);
        QSqlQuery q(db.handle());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM ISC")) && q.next()
                   ? long(q.value(0).toLongLong())
                   : -1;
    } catch (const AppError&) {
        return -1;
    }
}

// The partial files of runs that ended before finishing theirs.
void removeAbandonedPartials(const QString& path) {
    const QFileInfo database(path);
    const QStringList pattern{database.fileName() + QStringLiteral(".*.partial")};
    for (const QFileInfo& partial : QDir(database.path()).entryInfoList(pattern, QDir::Files)) {
        // For "bench.fdb.4242.partial" the second-to-last dot-separated section is "4242", the pid
        // of the run that wrote it; with no /proc/4242 that run has ended and its file is removed.
        const QString pid = partial.fileName().section(u'.', -2, -2);
        if (!QFileInfo::exists(QStringLiteral("/proc/") + pid))
            QFile::remove(partial.filePath());
    }
}

void generate(const DatabaseTarget& target, int members) {
    QTextStream(stderr) << "Creazione del database di prova " << target.path << " ...\n";
    DatabaseSetup::createMainDatabase(target, DatabaseSetup::Writes::Asynchronous);
    QibaseDatabase db(target);
    SyntheticRegister(db.handle(), 1).fill(members, SyntheticRegister::Contents::Register);
}

} // namespace

DatabaseTarget benchDatabase(int members) {
    const QString given = qEnvironmentVariable("ZELVANO_BENCH_DB");
    const DatabaseTarget target = embeddedTarget(
        given.isEmpty() ? QStringLiteral("/tmp/zelvano-bench-%1.fdb").arg(members) : given);
    // A file named by the environment is used whenever it exists. The default file is used only
    // when its count matches: for example, a 50,000-member file asked for 100,000 is rebuilt.
    if (QFile::exists(target.path) && (!given.isEmpty() || membersIn(target) == members))
        return target;
    // Another run may be generating beside this one: each writes a file of its own.
    removeAbandonedPartials(target.path);
    const DatabaseTarget partial = embeddedTarget(
        QStringLiteral("%1.%2.partial").arg(target.path).arg(QCoreApplication::applicationPid()));
    generate(partial, members);
    // QFile::rename does not overwrite an existing file, so the stale database is removed first.
    QFile::remove(target.path);
    if (!QFile::rename(partial.path, target.path))
        throw AppError(QStringLiteral("Impossibile rinominare %1").arg(partial.path));
    return target;
}

const DatabaseTarget& benchTarget() {
    return g_target;
}

Connection& benchConnection() {
    return *g_connection;
}

long expectedRows(const QString& statement) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench-bare")));
    // Wraps statement as a derived table so the server counts its rows; -1 when the query fails.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(statement)) || !q.next())
        return -1;
    return long(q.value(0).toLongLong());
}

void checkRows(benchmark::State& state, long rows, long expected) {
    if (rows != expected) {
        state.SkipWithError(
            QStringLiteral("%1 righe invece di %2").arg(rows).arg(expected).toUtf8().constData());
    }
}

long bareFetch(const QString& statement) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bench-bare")));
    q.setForwardOnly(true);
    q.exec(statement);
    const int columns = q.record().count();
    long rows = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

std::vector<QString> OpenMembers::columnTexts(const QString& column) const {
    const int c = isc.fieldIndex(column);
    std::vector<QString> texts;
    texts.reserve(size_t(isc.recordCount()));
    for (int p = 0; p < isc.recordCount(); ++p)
        texts.push_back(isc.valueAt(p, c).toString());
    return texts;
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // The second field of statm is the resident page count, each counted as 4 KiB: 2,500 pages
    // give 10,000 KiB.
    return resident * 4;
}

long heapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    // uordblks is the bytes in use in the main heap and hblkhd the bytes in mmapped blocks; large
    // allocations go to the latter, so both are summed.
    return long((info.uordblks + info.hblkhd) / 1024);
}

int runBenchmarks(int argc, char** argv) {
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        g_target = benchDatabase();
    } catch (const std::exception& e) {
        QTextStream(stderr) << "Errore: " << messageOf(e) << "\n";
        return 1;
    }
    QSqlDatabase bare =
        QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-bare"));
    bare.setDatabaseName(g_target.databaseText());
    bare.setUserName(g_target.user);
    bare.open();
    Connection connection(QStringLiteral("bench"));
    connection.setTarget(g_target);
    connection.connect();
    g_connection = &connection;
    // Initialize takes its own flags out of argc and argv after QApplication has seen them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared before connection is destroyed, so a later benchConnection finds null rather than a
    // dead object.
    g_connection = nullptr;
    return 0;
}
