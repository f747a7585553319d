/*
 * Checks the database schema through plain QSqlQuery on a fresh test database. It covers the
 * expected tables and generators, the character set, the uniqueness and required-column
 * constraints, and how fixed-width codes compare. It also round-trips the text forms that
 * DatabaseTarget parses into host, port and path.
 */
#include "data/DatabaseTarget.h"
#include "data/QibaseDatabase.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class TestSchema : public QObject {
    Q_OBJECT

    static QSqlError insertMember(QSqlDatabase& db, int id, const QVariant& usn,
                                  const QVariant& psw) {
        // Returns the query's last error, which is not valid when the insert succeeded.
        QSqlQuery q(db);
        q.prepare("INSERT INTO ISC (ID, COGN, USN, PSW) VALUES (?, 'ROSSI', ?, ?)");
        q.addBindValue(id);
        q.addBindValue(usn);
        q.addBindValue(psw);
        q.exec();
        return q.lastError();
    }

private slots:
    void everyTableAndGeneratorExists() {
        TestDatabase tdb;
        QibaseDatabase db(tdb.target());
        for (const char* table : {"ISC", "SCU", "CLA", "QUALIFICA", "UTN", "MSG", "LISTEDES",
                                  "POLL", "POLLRIS", "POLLVOTI", "POLLUSER", "POLLLOG"}) {
            QSqlQuery q(db.handle());
            // A failing SELECT means the table is missing; the table name is the failure message.
            QVERIFY2(q.exec(QStringLiteral("SELECT * FROM %1").arg(table)), table);
        }
        for (const char* gen : {"GEN_ID_ISC", "GEN_SCU", "GEN_POLL", "GEN_POLLRIS",
                                "GEN_POLLUSER", "GEN_POLLLOG"}) {
            QSqlQuery q(db.handle());
            // Stepping each generator by 1 must return 1, so each one starts at 0 in a new
            // database.
            QVERIFY2(q.exec(QStringLiteral("SELECT GEN_ID(%1, 1) AS ID FROM RDB$DATABASE").arg(gen)),
                     gen);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QSqlQuery cs(db.handle());
        QVERIFY(cs.exec("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE") && cs.next());
        // Trimmed because the name comes back padded with blanks.
        QCOMPARE(cs.value(0).toString().trimmed(), QStringLiteral("WIN1252"));
    }

    void memberCredentialsAreUniqueWhenSet() {
        TestDatabase tdb;
        QibaseDatabase db(tdb.target());
        // A null value typed as QString, bound as NULL.
        const QVariant none(QMetaType(QMetaType::QString));
        // Three rows with NULL credentials are all accepted, so uniqueness applies only to values
        // that are set.
        for (int id = 1; id <= 3; ++id)
            QVERIFY(!insertMember(db.handle(), id, none, none).isValid());
        QVERIFY(!insertMember(db.handle(), 4, "1234", "11112222").isValid());
        // The same user with another password and the same password with another user both fail
        // with -803, so each column is unique on its own.
        const QSqlError sameUser = insertMember(db.handle(), 5, "1234", "33334444");
        QCOMPARE(sameUser.nativeErrorCode(), QStringLiteral("-803"));
        const QSqlError samePassword = insertMember(db.handle(), 6, "5678", "11112222");
        QCOMPARE(samePassword.nativeErrorCode(), QStringLiteral("-803"));
    }

    void requiredColumnsAreRefused_data() {
        QTest::addColumn<QString>("sql");
        // Each row leaves out the one column its name gives, and the insert must fail.
        QTest::newRow("ISC.ID") << "INSERT INTO ISC (COGN) VALUES ('X')";
        QTest::newRow("UTN.LEV") << "INSERT INTO UTN (USN, PSW) VALUES ('a', 'b')";
        QTest::newRow("UTN.PSW") << "INSERT INTO UTN (USN, LEV) VALUES ('a', 'A')";
        QTest::newRow("CLA.GRA") << "INSERT INTO CLA (SIDI) VALUES ('A001')";
        QTest::newRow("MSG.MSG") << "INSERT INTO MSG (ID, DATA) VALUES (1, CURRENT_TIMESTAMP)";
        QTest::newRow("POLL.QUE") << "INSERT INTO POLL (ID, TIT, DATASTART, DATAEND) VALUES "
                                     "(1, 'T', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)";
        QTest::newRow("POLLRIS.NUM") << "INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS) VALUES (1, 1, 'R')";
    }
    void requiredColumnsAreRefused() {
        QFETCH(QString, sql);
        TestDatabase tdb;
        QibaseDatabase db(tdb.target());
        QSqlQuery q(db.handle());
        QVERIFY(!q.exec(sql));
    }

    void fixedCodesCompareWithOrWithoutBlanks() {
        TestDatabase tdb;
        QibaseDatabase db(tdb.target());
        QSqlQuery q(db.handle());
        QVERIFY(q.exec("INSERT INTO ISC (ID, CODMAT, NOME) VALUES (1, 'ATA', 'Perché')"));
        // Both comparisons hold for the same row, so trailing blanks do not matter when comparing
        // CHAR codes.
        QVERIFY(q.exec("SELECT COUNT(*) FROM ISC WHERE CODMAT = 'ATA ' AND CODMAT = 'ATA'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec("SELECT NOME FROM ISC") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Perché")); // WIN1252 through UTF8
    }

    void databaseTextForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        // Port is 0 when the text gives none; the last row puts the port after a slash that
        // follows the host.
        QTest::newRow("local") << "/var/db/Z.FDB" << "" << 0 << "/var/db/Z.FDB";
        QTest::newRow("drive") << "C:\\DB\\Z.FDB" << "" << 0 << "C:\\DB\\Z.FDB";
        QTest::newRow("host") << "db.example.org:/var/db/Z.FDB" << "db.example.org" << 0
                              << "/var/db/Z.FDB";
        QTest::newRow("host and port") << "127.0.0.1/3051:/d/Z.FDB" << "127.0.0.1" << 3051
                                       << "/d/Z.FDB";
    }
    void databaseTextForms() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, path);
        const DatabaseTarget t = DatabaseTarget::fromDatabaseText(text);
        QCOMPARE(t.host, host);
        QCOMPARE(t.port, port);
        QCOMPARE(t.path, path);
        // Formatting the parsed target must give back the exact input text.
        QCOMPARE(t.databaseText(), text);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
