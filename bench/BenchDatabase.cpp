#include "BenchDatabase.h"

#include "admin/DatabaseSetup.h"
#include "admin/SyntheticRegister.h"
#include "data/DatabaseCreator.h"
#include "data/QibaseDatabase.h"

#include <QFile>
#include <QTextStream>

DatabaseTarget benchDatabase(int members) {
    DatabaseTarget target;
    target.user = QStringLiteral("SYSDBA");
    target.path = qEnvironmentVariable("ZELVANO_BENCH_DB",
                                       QStringLiteral("/tmp/zelvano-bench-%1.fdb").arg(members));
    if (QFile::exists(target.path))
        return target;
    QTextStream(stderr) << "Creazione del database di prova " << target.path << " ...\n";
    DatabaseSetup::createMainDatabase(target);
    DatabaseCreator::setForcedWrites(target, false);
    QibaseDatabase db(target);
    SyntheticRegister data(db.handle(), 1);
    data.addSchools();
    data.addClasses();
    data.addQualifications();
    data.addMembers(members);
    data.addListDescriptions();
    return target;
}
