#pragma once

#include "TestServers.h"
#include "data/DatabaseTarget.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh main database for one test, copied from the template that the fixture
// "zelvano_templates" builds once per test run, so tests never share rows. The copy is
// deleted with the object.
class TestDatabase {
public:
    // An embedded database file in a private temporary folder.
    TestDatabase();
    // A database opened through the Firebird test server.
    explicit TestDatabase(const TestServers::Firebird& server);
    ~TestDatabase();

    const DatabaseTarget& target() const { return m_target; }
    // A private copy of the municipalities database template (embedded).
    DatabaseTarget comuniTarget() const;

    static QString templateDir();

private:
    QTemporaryDir m_dir;
    DatabaseTarget m_target;
    QString m_serverCopy; // file to delete on the server side
};
