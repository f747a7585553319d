/*
 * Each TestDatabase copies a template file from the folder in ZELVANO_TEST_TEMPLATE_DIR, either
 * into its own QTemporaryDir for the embedded database or into the Firebird server's folder under
 * a random name. A missing variable or template stops the whole test process through qFatal.
 * Embedded copies go with the temporary folder; the destructor removes the server copy.
 */
#include "TestDatabase.h"

#include <QFile>
#include <QUuid>

namespace {

QString copyOrFail(const QString& from, const QString& to) {
    if (!QFile::copy(from, to))
        qFatal("cannot copy the template database %s to %s (was the fixture run?)",
               qPrintable(from), qPrintable(to));
    // Owner and group get read and write, replacing whatever permissions the template had.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::WriteGroup);
    return to;
}

} // namespace

QString TestDatabase::templateDir() {
    const QString dir = qEnvironmentVariable("ZELVANO_TEST_TEMPLATE_DIR");
    if (dir.isEmpty())
        qFatal("ZELVANO_TEST_TEMPLATE_DIR is not set: run the tests through ctest");
    return dir;
}

TestDatabase::TestDatabase() {
    m_target.path = copyOrFail(templateDir() + QStringLiteral("/ZELVANO.FDB"),
                               m_dir.filePath(QStringLiteral("ZELVANO.FDB")));
    m_target.user = QStringLiteral("SYSDBA");
}

TestDatabase::TestDatabase(const TestServers::Firebird& server) {
    // Id128 gives the UUID as 32 hex digits without braces, so each object gets its own file name
    // in the shared server folder.
    m_serverCopy = server.dir + QStringLiteral("/test-%1.fdb")
                                    .arg(QUuid::createUuid().toString(QUuid::Id128));
    copyOrFail(templateDir() + QStringLiteral("/ZELVANO.FDB"), m_serverCopy);
    m_target.host = server.host;
    m_target.port = server.port;
    m_target.path = m_serverCopy;
    m_target.user = server.user;
    m_target.password = server.password;
}

TestDatabase::~TestDatabase() {
    if (!m_serverCopy.isEmpty())
        QFile::remove(m_serverCopy);
}

DatabaseTarget TestDatabase::comuniTarget() const {
    DatabaseTarget t;
    t.path = m_dir.filePath(QStringLiteral("COMUNI.FDB"));
    // Copies only on the first call; later calls reuse the file, so changes made through one
    // target persist for the same object.
    if (!QFile::exists(t.path))
        copyOrFail(templateDir() + QStringLiteral("/COMUNI.FDB"), t.path);
    t.user = QStringLiteral("SYSDBA");
    return t;
}
