#include "BenchDatabase.h"

#include "admin/DatabaseSetup.h"
#include "admin/SyntheticRegister.h"
#include "data/Connection.h"
#include "data/QibaseDatabase.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <benchmark/benchmark.h>

DatabaseTarget benchDatabase(int members) {
    DatabaseTarget target;
    target.user = QStringLiteral("SYSDBA");
    target.path = qEnvironmentVariable("ZELVANO_BENCH_DB",
                                       QStringLiteral("/tmp/zelvano-bench-%1.fdb").arg(members));
    if (QFile::exists(target.path))
        return target;
    QTextStream(stderr) << "Creazione del database di prova " << target.path << " ...\n";
    DatabaseSetup::createMainDatabase(target, DatabaseSetup::Writes::Asynchronous);
    QibaseDatabase db(target);
    SyntheticRegister(db.handle(), 1).fill(members, SyntheticRegister::Contents::Register);
    return target;
}

namespace {

Connection* g_connection = nullptr;

} // namespace

Connection& benchConnection() {
    return *g_connection;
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

int runBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const DatabaseTarget target = benchDatabase();
    QSqlDatabase bare =
        QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-bare"));
    bare.setDatabaseName(target.path);
    bare.setUserName(target.user);
    bare.open();
    Connection connection(QStringLiteral("bench"));
    connection.setTarget(target);
    connection.connect();
    g_connection = &connection;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_connection = nullptr;
    return 0;
}
