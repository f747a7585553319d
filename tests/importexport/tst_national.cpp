#include "NationalFixture.h"
#include "common/AppError.h"
#include "importexport/NationalImport.h"
#include "importexport/NationalUpdate.h"
#include "importexport/NationalValues.h"
#include "support/FixedClock.h"

#include <QTest>

namespace {

enum Col {
    Cf = 1,
    Surname,
    Name,
    Birth,
    Enrolled = 7,
    Num,
    Office,
    Subject,
    Qualif,
    Ente,
    Paying,
    Town,
    Prov,
    Street,
    House,
    Cap,
    Tel,
    Cell,
    Email
};

const QString kRossi = QStringLiteral("RSSMRA85T10A562S");   // characters 10-11 "10": M
const QString kBianchi = QStringLiteral("BNCLRA70C45F205V"); // "45": F
const QString kVerdi = QStringLiteral("VRDGPP80A01H501U");
const QString kNeri = QStringLiteral("NRELCU90B41F839X"); // "41": F

} // namespace

// The national database import and update on a real register.
class TestNational : public QObject {
    Q_OBJECT

private slots:
    void importInsertsNewMembersWithTheConversions() {
        FixedClock clock;
        RegisterFixture reg;
        reg.addMember(900, kVerdi, "VERDI");
        reg.addMember(901, kBianchi, "BIANCHI"); // the file's copy has a trailing blank
        const int before = reg.count();
        const auto grid = nationalGrid({
            nationalRow({{Cf, "CODICE FISCALE"}, {Surname, "COGNOME"}}), // the sheet's title row
            nationalRow({{Cf, kRossi},
                         {Surname, "Rossi"},
                         {Name, "Nicolò"},
                         {Birth, "1985-12-10"},
                         {Enrolled, "01/09/2020"},
                         {Num, "A12"},
                         {Paying, " Sì "},
                         {Town, "  milano  "},
                         {Prov, "MI"},
                         {Street, "Via Roma"},
                         {House, "3"},
                         {Cap, "201001"},
                         {Tel, " 02 1234 "},
                         {Email, "r@example.it"}}),
            nationalRow({{Cf, kRossi}, {Surname, "Doppio"}}), // repeated in the file
            nationalRow({{Cf, "   "}, {Surname, "Senza codice"}}),
            nationalRow({{Cf, kVerdi}, {Surname, "Già registrato"}}),
            nationalRow({{Cf, kBianchi + " "}, {Surname, "Bianchi"}, {Paying, "SI"}}),
            nationalRow(
                {{Cf, kNeri}, {Surname, "Neri"}, {Paying, "sì"}, {Birth, "1990-02-01 10:00"}}),
        });
        NationalImport importer(reg.conn, grid);
        const NationalImportPlan plan = importer.plan();
        QCOMPARE(plan.newRows, (std::vector<int>{2, 6, 7}));
        QCOMPARE(plan.alreadyRegistered, 1);
        QCOMPARE(plan.repeatedInFile, 1);
        QCOMPARE(plan.withoutCode, 1);
        QCOMPARE(plan.notACodeRows, std::vector<int>{1});
        QVERIFY(plan.summary().contains("Nuovi iscritti da inserire: 3"));

        QStringList listed;
        importer.onWritten = [&](const QStringList& lines) { listed += lines; };
        QCOMPARE(importer.run(plan), 3);
        QCOMPARE(listed, (QStringList{"Rossi Nicolò", "Bianchi ", "Neri "}));
        QCOMPARE(reg.count(), before + 3);

        const SqlRow rossi = reg.member(
            "CF = '" + kRossi + "'", "COGN, NOME, NDATA, ISCDATA, NUM, PAGANTE, RCOM, RPROV, IND, "
                                     "CAP, TEL, EMAIL, SETTORE, STATO, MODDATA2");
        QCOMPARE(rossi, (SqlRow{"ROSSI", "NICOLÒ", QDate(1985, 12, 10), QDate(2020, 9, 1), "A12",
                                "SI", "MILANO", "MI", "Via Roma 3", "20100", "02 1234",
                                "r@example.it", "ZELVA", "I", clock.today()}));
        // Firebird compares texts padded with blanks: the length tells the two codes apart.
        QVERIFY(reg.member("CF = '" + kBianchi + "' AND CHAR_LENGTH(CF) = 17", "PAGANTE")
                    .at(0)
                    .isNull());
        const SqlRow neri = reg.member("CF = '" + kNeri + "'", "PAGANTE, NDATA");
        QVERIFY(neri.at(0).isNull());
        QVERIFY(neri.at(1).isNull());
        QCOMPARE(reg.count("CF = 'CODICE FISCALE'"), 0);
        const SqlResult ids = reg.conn.select("SELECT DISTINCT ID FROM ISC");
        QCOMPARE(int(ids.rows.size()), reg.count()); // every new member has its own identifier
    }

    void importOfARegisteredFileWritesNothing() {
        RegisterFixture reg;
        reg.addMember(900, kRossi, "ROSSI");
        NationalImport importer(reg.conn, nationalGrid({nationalRow({{Cf, kRossi}})}));
        const NationalImportPlan plan = importer.plan();
        QVERIFY(plan.newRows.empty());
        QCOMPARE(importer.run(plan), 0);
    }

    void aBadDateStopsTheRunKeepingTheRowsBefore() {
        RegisterFixture reg;
        const int before = reg.count();
        NationalImport importer(
            reg.conn, nationalGrid({nationalRow({{Cf, kRossi}}), nationalRow({{Cf, kBianchi}}),
                                    nationalRow({{Cf, kVerdi}, {Birth, "1985-13-45"}}),
                                    nationalRow({{Cf, kNeri}})}));
        const NationalImportPlan plan = importer.plan();
        try {
            importer.run(plan);
            QFAIL("the run went on");
        } catch (const ConversionError& e) {
            QVERIFY2(e.message().startsWith("Riga 3, colonna 5"), qPrintable(e.message()));
        }
        QCOMPARE(reg.count(), before + 2);
        QCOMPARE(reg.count("CF IN ('" + kVerdi + "', '" + kNeri + "')"), 0);
    }

    void aRefusedInsertStopsTheRunKeepingTheRowsBefore() {
        RegisterFixture reg;
        const int before = reg.count();
        NationalImport importer(
            reg.conn, nationalGrid({nationalRow({{Cf, kRossi}}),
                                    nationalRow({{Cf, kBianchi}, {Num, "MOLTO PIÙ DI DIECI"}}),
                                    nationalRow({{Cf, kNeri}})}));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, importer.run(importer.plan()));
        QCOMPARE(reg.count(), before + 1);
    }

    void dateCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: no date
        QTest::addColumn<bool>("fails");
        QTest::newRow("year first") << "1985-12-10" << QDate(1985, 12, 10) << false;
        QTest::newRow("as the grid shows spreadsheet dates")
            << "10/12/1985" << QDate(1985, 12, 10) << false;
        QTest::newRow("surrounded by blanks") << " 1985-12-10 " << QDate(1985, 12, 10) << false;
        QTest::newRow("empty") << "" << QDate() << false;
        QTest::newRow("with a time") << "1985-12-10 08:00" << QDate() << false;
        QTest::newRow("no valid date") << "1985-02-30" << QDate() << true;
        QTest::newRow("ten letters") << "abcdefghij" << QDate() << true;
    }
    void dateCells() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(bool, fails);
        const auto grid = nationalGrid({nationalRow({{Birth, text}})});
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, NationalValues::dateCell(*grid, Birth, 1));
            return;
        }
        const std::optional<QDate> read = NationalValues::dateCell(*grid, Birth, 1);
        QCOMPARE(read.value_or(QDate()), date);
    }

    void schoolGrade_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("qualification");
        QTest::addColumn<QString>("grade");
        QTest::newRow("EL and SUP: the last rule wins") << ""
                                                        << "DOC. EL. SUP"
                                                        << "SECONDARIA II GRADO";
        QTest::newRow("el in lower case") << ""
                                          << "docente el"
                                          << "PRIMARIA";
        QTest::newRow("EQ") << "PRIMARIA"
                            << "DOC MEDIA EQ"
                            << "SECONDARIA I GRADO";
        QTest::newRow("SUPPL is no upper school") << ""
                                                  << "SUPPL. TEMP"
                                                  << "";
        QTest::newRow("INFANZIA kept") << "INFANZIA"
                                       << "DOC MEDIA EQ"
                                       << "INFANZIA";
        QTest::newRow("nothing matches") << "PRIMARIA"
                                         << "ATA"
                                         << "PRIMARIA";
    }
    void schoolGrade() {
        QFETCH(QString, current);
        QFETCH(QString, qualification);
        QFETCH(QString, grade);
        QCOMPARE(NationalValues::schoolGrade(current, qualification), grade);
    }

    void updateOverwritesWhatChangesAndKeepsWhatTheFileLacks() {
        FixedClock clock;
        RegisterFixture reg;
        reg.addMember(1, kRossi + " ", "ROSSI",
                      {{"PAGANTE", "NO"},
                       {"NDATA", QDate(1985, 12, 10)},
                       {"SETTORE", "ALTRO"},
                       {"STATO", "S"}});
        reg.addMember(2, kBianchi, "BIANCHI", {{"GRADO", "INFANZIA"}});
        reg.addMember(3, kVerdi, "VERDI");
        reg.addMember(4, QVariant(), "SENZA CODICE");
        const auto grid = nationalGrid({
            nationalRow({{Cf, "CODICE FISCALE"}}),
            nationalRow({{Cf, kRossi},
                         {Surname, "Rossì"},
                         {Name, "Mario"},
                         {Paying, "SI"},
                         {Qualif, "DOC. EL. SUP"},
                         {Ente, "MIUR"},
                         {Town, "pavia"}}),
            nationalRow({{Cf, kRossi}, {Surname, "Secondo"}}),
            nationalRow({{Cf, " " + kBianchi},
                         {Surname, "Bianchi"},
                         {Qualif, "MEDIA EQ"},
                         {Birth, "10/03/1970"},
                         {Paying, "No"}}),
        });
        std::vector<MemberKey> members = NationalUpdate::allMembers(reg.conn);
        NationalUpdate update(reg.conn, grid, members);
        const NationalUpdatePlan plan = update.plan();
        QCOMPARE(int(plan.matches.size()), 2);
        QCOMPARE(plan.notInFile, 1);
        QStringList listed;
        update.onWritten = [&](const QStringList& lines) { listed += lines; };
        QCOMPARE(update.run(plan), 2);
        QCOMPARE(listed, (QStringList{"* Bianchi ", "* Rossì Mario"}));

        QCOMPARE(reg.member("ID = 1", "COGN, NOME, SESSO, PAGANTE, NDATA, GRADO, ENTE, RCOM, CF, "
                                      "SETTORE, STATO, MODDATA2"),
                 (SqlRow{"ROSSÌ", "MARIO", "M", "NO", QDate(1985, 12, 10), "SECONDARIA II GRADO",
                         "MIUR", "PAVIA", kRossi + " ", "ALTRO", "S", clock.today()}));
        QCOMPARE(reg.member("ID = 2", "SESSO, GRADO, NDATA, PAGANTE"),
                 (SqlRow{"F", "INFANZIA", QDate(1970, 3, 10), "NO"}));
        QVERIFY(reg.member("ID = 3", "MODDATA2").at(0).isNull()); // not in the file: untouched
    }

    void updateStopsAtACodeWithoutSexKeepingTheMembersBefore() {
        RegisterFixture reg;
        reg.addMember(1, kBianchi, "BIANCHI");
        reg.addMember(2, "RSSMRA85TXXA562S", "ROSSI");
        const auto grid =
            nationalGrid({nationalRow({{Cf, kBianchi}, {Surname, "Nuovo"}}),
                          nationalRow({{Cf, "RSSMRA85TXXA562S"}, {Surname, "Nuovo"}})});
        NationalUpdate update(reg.conn, grid, NationalUpdate::allMembers(reg.conn));
        QVERIFY_THROWS_EXCEPTION(ConversionError, update.run(update.plan()));
        QCOMPARE(reg.member("ID = 1", "COGN"), SqlRow{"NUOVO"});
        QCOMPARE(reg.member("ID = 2", "COGN"), SqlRow{"ROSSI"}); // not half updated
    }
};

QTEST_GUILESS_MAIN(TestNational)
#include "tst_national.moc"
