/*
 * Checks municipality lookups against a private copy of the municipalities database from
 * TestDatabase, opened once for all tests. findByCode goes through ComuniLookup on a raw database
 * handle, while findBirthComuni works on the rows loaded into a Dataset. birthComuneCandidates,
 * comuneChoiceText and ComuneRecord::validOn are checked on rows built by hand. Candidates are
 * narrowed first by birth date and then by the province on the card, falling back to every row
 * with that name when a step matches none.
 */
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/QibaseDatabase.h"
#include "fiscalcode/ComuniLookup.h"
#include "fiscalcode/ComuniRows.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <memory>

// Lookups against a private copy of the real municipalities database.
class TestComuniLookup : public QObject {
    Q_OBJECT

    TestDatabase m_files;
    // A direct handle on the same database, used only to build ComuniLookup objects.
    std::unique_ptr<QibaseDatabase> m_comuni;
    // The municipalities as the program holds them: every row, in name order.
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Dataset> m_rows;

private slots:
    // Runs once before all tests, so the rows are read a single time and shared by every test.
    void initTestCase() {
        m_comuni = std::make_unique<QibaseDatabase>(m_files.comuniTarget());
        m_connection = std::make_unique<Connection>(QStringLiteral("comuni-rows"));
        m_connection->setTarget(m_files.comuniTarget());
        m_connection->connect();
        m_rows = std::make_unique<Dataset>(*m_connection, QStringLiteral("COMUNI"));
        m_rows->open(QStringLiteral("SELECT * FROM COM ORDER BY COMUNE"));
    }
    // Releases in reverse order of creation: the rows before their connection, and the connection
    // before the handle.
    void cleanupTestCase() {
        m_rows.reset();
        m_connection.reset();
        m_comuni.reset();
    }

    void findBirthComuni_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("cardProv");
        QTest::addColumn<QStringList>("codes"); // empty: not found; several: ask
        // Wraps newRow so each line gives the title, typed text, birth date, card province and
        // expected codes.
        const auto row = [](const char* title, const QString& typed, const QDate& birth,
                            const QString& cardProv, const QStringList& codes) {
            QTest::newRow(title) << typed << birth << cardProv << codes;
        };
        row("old code before the change", "BELLAGIO", QDate(1960, 5, 1), "", {"A744"});
        // The old code holds through 2014-02-03 and the new one from 2014-02-04, so each boundary
        // day belongs to exactly one code.
        row("old code, last day", "BELLAGIO", QDate(2014, 2, 3), "", {"A744"});
        row("new code, first day", "BELLAGIO", QDate(2014, 2, 4), "", {"M335"});
        row("new code after the change", "BELLAGIO", QDate(2015, 7, 1), "", {"M335"});
        row("same name, card province LE", "CASTRO", QDate(1980, 1, 1), "LE", {"M261"});
        row("same name, card province BG", "CASTRO", QDate(1980, 1, 1), "BG", {"C337"});
        // Without a card province both rows with the same name come back, and the caller must ask
        // which one.
        row("same name, no province: both", "CASTRO", QDate(1980, 1, 1), "", {"C337", "M261"});
        // A province that matches neither row narrows nothing, so both are returned rather than
        // none.
        row("same name, card province of neither: both", "LIVO", QDate(1980, 1, 1), "MI",
            {"E623", "E624"});
        row("same name, only one existed then", "SAN TEODORO", QDate(1980, 1, 1), "", {"I328"});
        row("same name, both exist now", "SAN TEODORO", QDate(2020, 1, 1), "", {"I328", "I329"});
        // In 1960 only C337 is valid, so the date step already leaves one row. The LE province,
        // which would pick M261, therefore cannot discard it.
        row("validity before province", "CASTRO", QDate(1960, 1, 1), "LE", {"C337"});
        row("trailing space", "BELLAGIO ", QDate(1960, 5, 1), "", {"A744"});
        row("outer spaces", "  ABANO TERME ", QDate(1980, 1, 1), "", {"A001"});
        row("apostrophe bound as a value", "L'AQUILA", QDate(1980, 1, 1), "", {"A345"});
        row("foreign country", "FRANCIA", QDate(1980, 1, 1), "", {"Z110"});
        // Names must match exactly: lower case finds nothing, while outer spaces are trimmed away.
        row("different case", "Bellagio", QDate(1960, 5, 1), "", {});
        row("unknown", "ZELVA DI MORLENGO", QDate(1960, 5, 1), "", {});
        // Typed text is compared as a value, so quotes in it cannot widen the match.
        row("quote trick", "X' OR '1'='1", QDate(1960, 5, 1), "", {});
        row("blank", "   ", QDate(1960, 5, 1), "", {});
        row("longer than any name", QString(60, u'A'), QDate(1960, 5, 1), "", {});
    }
    void findBirthComuni() {
        QFETCH(QString, typed);
        QFETCH(QDate, birth);
        QFETCH(QString, cardProv);
        QFETCH(QStringList, codes);
        QStringList found;
        // Every returned row must carry the typed name after trimming, so no near match slips in.
        for (const ComuneRecord& row : ::findBirthComuni(*m_rows, typed, birth, cardProv)) {
            QCOMPARE(row.comune, typed.trimmed());
            found << row.codCom;
        }
        // Sorted because the order of the returned rows is not under test.
        found.sort();
        QCOMPARE(found, codes);
    }

    // Codes must match exactly: a lower-case or five-character code finds nothing. Abolished codes
    // are still found, with their name and province.
    void findByCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("comune"); // empty: not found
        QTest::addColumn<QString>("prov");
        QTest::newRow("abolished code") << "A744"
                                        << "BELLAGIO"
                                        << "CO";
        QTest::newRow("current code") << "M261"
                                      << "CASTRO"
                                      << "LE";
        QTest::newRow("foreign country") << "Z110"
                                         << "FRANCIA"
                                         << "EE";
        QTest::newRow("unknown code") << "A000"
                                      << ""
                                      << "";
        QTest::newRow("lower case") << "a744"
                                    << ""
                                    << "";
        QTest::newRow("too long") << "A7444"
                                  << ""
                                  << "";
    }
    void findByCode() {
        QFETCH(QString, code);
        QFETCH(QString, comune);
        QFETCH(QString, prov);
        // Builds a fresh ComuniLookup for each row over the shared handle; an empty optional means
        // not found.
        const auto row = ComuniLookup(m_comuni->handle()).findByCode(code);
        QCOMPARE(row.has_value(), !comune.isEmpty());
        if (row) {
            QCOMPARE(row->codCom, code);
            QCOMPARE(row->comune, comune);
            QCOMPARE(row->prov, prov);
        }
    }

    // The narrowing steps on rows the shipped data does not have.
    void candidatesNarrowByDateThenProvince_data() {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("cardProv");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("valid on no row: all named")
            << QDate(1850, 1, 1) << "" << QStringList{"B001", "C001"};
        QTest::newRow("valid on no row, card province")
            << QDate(1850, 1, 1) << "YY" << QStringList{"C001"};
        QTest::newRow("no birth date, card province") << QDate() << "YY" << QStringList{"C001"};
        QTest::newRow("card province of no row: never another province silently")
            << QDate(1990, 1, 1) << "ZZ" << QStringList{"B001", "C001"};
        QTest::newRow("valid on one row only") << QDate(2010, 1, 1) << "" << QStringList{"B001"};
    }
    // In 1850 no TOWN row is valid, so the date step falls back to both, and the province YY then
    // keeps C001. An invalid birth date is valid on no row, as validOn shows, so it takes the same
    // path. ZZ matches neither row, so both stay. In 2010 only B001 is still valid, because C001
    // ended in 2000.
    void candidatesNarrowByDateThenProvince() {
        QFETCH(QDate, birth);
        QFETCH(QString, cardProv);
        QFETCH(QStringList, codes);
        // OTHER never matches TOWN. B001 is valid from 1900 with no end, and C001 from 1900 to
        // 2000.
        const QVector<ComuneRecord> rows = {
            {"OTHER", "A000", "WW", {}, {}},
            {"TOWN", "B001", "XX", QDate(1900, 1, 1), {}},
            {"TOWN", "C001", "YY", QDate(1900, 1, 1), QDate(2000, 1, 1)},
        };
        QStringList found;
        for (const ComuneRecord& row : birthComuneCandidates(rows, "TOWN", birth, cardProv))
            found << row.codCom;
        QCOMPARE(found, codes);
        // The choice text gives the name, the province in brackets, a dash and the code.
        QCOMPARE(comuneChoiceText(rows[1]), QStringLiteral("TOWN (XX) - B001"));
    }

    void validityWithoutDatesIsOpen() {
        const ComuneRecord always{"TOWN", "A001", "WW", {}, {}};
        // A row with no dates is open at both ends, but an invalid date is never inside it.
        QVERIFY(always.validOn(QDate(1700, 1, 1)));
        QVERIFY(!always.validOn(QDate()));
    }
};

QTEST_GUILESS_MAIN(TestComuniLookup)
#include "tst_comunilookup.moc"
