/*
 * Tests the import and update of the national file against a real register built by
 * RegisterFixture. Each test writes its rows into a file with nationalFile, which is then read
 * back. A test builds the register, asks NationalImport or NationalUpdate for a plan, and checks
 * the plan's counts and problem lines. It then runs that plan and checks what reached the ISC
 * table. Listing gathers the lines a run reports, and the data-driven tests call the
 * NationalValues readers and the grade rule directly, with no database.
 */
#include "NationalFixture.h"
#include "importexport/NationalImport.h"
#include "importexport/NationalUpdate.h"
#include "importexport/NationalValues.h"
#include "support/FixedClock.h"

#include <QTest>

namespace {

// Grid column numbers for nationalRow, counting from 1. The numbering jumps from Birth (4) to
// Enrolled (7), so no test here fills columns 5 and 6, and Email ends up as 21.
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

// The national database import and update on a real register, from real files.
class TestNational : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Collects, in the order reported, every line a run gives through onWritten and onLeftOut.
    // follow() must be called before run(). The Listing must outlive the run, because both lambdas
    // capture this.
    struct Listing {
        QStringList written;
        QStringList leftOut;
        void follow(NationalRun& run) {
            run.onWritten = [this](const QStringList& lines) { written += lines; };
            run.onLeftOut = [this](const QStringList& lines) { leftOut += lines; };
        }
    };

private slots:
    // ---------------------------------------------------------------- one member per code

    void importMatchesCodesWithoutBlanksAndCase() {
        // The register's second code carries blanks and lower case on purpose, so matching has to
        // normalise the stored side as well as the file side.
        RegisterFixture reg;
        reg.addMember(900, kRossi, "ROSSI");
        reg.addMember(901, " " + kBianchi.toLower() + " ", "BIANCHI"); // typed so long ago
        const int before = reg.count();
        const auto grid =
            nationalFile(m_dir, {
                                    nationalRow({{Cf, kRossi + " "}}),
                                    nationalRow({{Cf, kRossi.toLower()}}),
                                    nationalRow({{Cf, kBianchi}}),
                                    nationalRow({{Cf, kVerdi + " "}, {Surname, "Verdi"}}),
                                    nationalRow({{Cf, kVerdi}, {Surname, "Doppio"}}),
                                    nationalRow({{Cf, kNeri.toLower()}, {Surname, "Neri"}}),
                                });
        // Grid rows 1-3 match registered members once blanks and case are dropped on both sides,
        // so they count as already registered. Row 5 repeats row 4's code and counts as repeated
        // in the file. Only rows 4 and 6 (grid rows count from 1) are new.
        NationalImport importer(reg.conn, grid);
        const NationalImportPlan plan = importer.plan();
        QCOMPARE(plan.newRows, (std::vector<int>{4, 6}));
        QCOMPARE(plan.alreadyRegistered, 3);
        QCOMPARE(plan.repeatedInFile, 1);
        Listing listing;
        listing.follow(importer);
        QCOMPARE(importer.run(plan).written, 2);
        // Each written line is the surname as the file has it, a blank, then the name. The name
        // cell is empty here, which leaves the trailing blank.
        QCOMPARE(listing.written, (QStringList{"Verdi ", "Neri "}));
        QCOMPARE(reg.count(), before + 2);
        // Stored without blanks, in upper case: the length tells the blank apart.
        QCOMPARE(reg.count("CF = '" + kVerdi + "' AND CHAR_LENGTH(CF) = 16"), 1);
        // The code came lower-case from the file and is found stored in upper case.
        QCOMPARE(reg.count("CF = '" + kNeri + "'"), 1);
    }

    // The stored codes differ from the file's codes in blanks and case on both sides. Verdi is
    // registered but absent from the file, so it counts as not in the file.
    void updateMatchesCodesWithoutBlanksAndCase() {
        RegisterFixture reg;
        reg.addMember(1, kRossi.toLower(), "ROSSI");
        reg.addMember(2, kBianchi + " ", "BIANCHI");
        reg.addMember(3, kVerdi, "VERDI");
        const auto grid =
            nationalFile(m_dir, {nationalRow({{Cf, " " + kRossi}, {Surname, "Rossini"}}),
                                 nationalRow({{Cf, kBianchi.toLower()}, {Surname, "Bianco"}})});
        NationalUpdate update(reg.conn, grid, NationalUpdate::allMembers(reg.conn));
        const NationalUpdatePlan plan = update.plan();
        QCOMPARE(int(plan.matches.size()), 2);
        QCOMPARE(plan.notInFile, 1);
        QCOMPARE(update.run(plan).written, 2);
        // The surname is overwritten in upper case, yet the stored code keeps its lower case: the
        // update matches on the normalised code but does not rewrite CF.
        QCOMPARE(reg.member("ID = 1", "COGN, CF"), (SqlRow{"ROSSINI", kRossi.toLower()}));
        QCOMPARE(reg.member("ID = 2", "COGN"), SqlRow{"BIANCO"});
    }

    void membersRegisteredMeanwhileAreLeftOutAndListed() {
        RegisterFixture reg;
        const int before = reg.count();
        NationalImport importer(
            reg.conn, nationalFile(m_dir, {
                                              nationalRow({{Cf, kRossi}, {Surname, "Rossi"}}),
                                              nationalRow({{Cf, kBianchi}, {Surname, "Bianchi"}}),
                                              nationalRow({{Cf, kVerdi}, {Surname, "Verdi"}}),
                                          }));
        // The plan is taken while none of the three codes is registered, so all three rows are
        // planned as new.
        const NationalImportPlan plan = importer.plan();
        QCOMPARE(plan.newRows.size(), size_t(3));
        // Another office computer registers two of them after the question was asked.
        reg.addMember(900, kBianchi, "BIANCHI");
        reg.addMember(901, kVerdi.toLower(), "VERDI");
        Listing listing;
        listing.follow(importer);
        // run() checks each planned row against the register again. Two of the three planned rows
        // now find a member and are left out, not written twice.
        const NationalRunResult result = importer.run(plan);
        QCOMPARE(result.written, 1);
        QCOMPARE(result.leftOut, 2);
        QCOMPARE(listing.written, QStringList{"Rossi "});
        QCOMPARE(listing.leftOut.size(), 2);
        // A left-out line names the grid row and the file line, which is one more than the grid
        // row in every case here. It quotes the code as the file has it.
        QVERIFY2(listing.leftOut[0].startsWith("- riga 2 (riga 3 del file), Codice fiscale: \"" +
                                               kBianchi + "\" è stato registrato nel frattempo"),
                 qPrintable(listing.leftOut[0]));
        // Three new rows in all: the one the run wrote and the two added by hand. Each is found
        // exactly once whatever its stored case.
        QCOMPARE(reg.count(), before + 3);
        QCOMPARE(reg.count("UPPER(CF) = '" + kBianchi + "'"), 1);
        QCOMPARE(reg.count("UPPER(CF) = '" + kVerdi + "'"), 1);
    }

    void updateLeavesOutMembersChangedMeanwhile() {
        RegisterFixture reg;
        reg.addMember(1, kRossi, "ROSSI");
        reg.addMember(2, kBianchi, "BIANCHI");
        NationalUpdate update(
            reg.conn,
            nationalFile(m_dir, {nationalRow({{Cf, kRossi}, {Surname, "Nuovo"}}),
                                 nationalRow({{Cf, kBianchi}, {Surname, "Nuova"}})}),
            NationalUpdate::allMembers(reg.conn));
        // The plan is taken first, so it still matches member 2 by kBianchi.
        const NationalUpdatePlan plan = update.plan();
        reg.conn.execute("UPDATE ISC SET CF = '" + kVerdi +
                         "' WHERE ID = 2"); // corrected meanwhile
        Listing listing;
        listing.follow(update);
        // Member 2 no longer carries the planned code when run() writes, so that row is left out
        // and listed. Only member 1 is written.
        const NationalRunResult result = update.run(plan);
        QCOMPARE(result.written, 1);
        QCOMPARE(result.leftOut, 1);
        QVERIFY(listing.leftOut.front().contains("modificato o eliminato nel frattempo"));
        // The left-out member keeps its old surname: nothing of its planned row reached the
        // database.
        QCOMPARE(reg.member("ID = 2", "COGN"), SqlRow{"BIANCHI"});
    }

    // ---------------------------------------------------------------- bad values, named first

    // A file with a good row, the bad one and another good row: the plan names the bad value
    // with its grid row, file line and column, and the run writes exactly the others.
    void badValuesAreNamedBeforeAnythingIsWritten_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line"); // what the problem's line says after the row
        QTest::addColumn<bool>("skipped"); // the row is left out, else only the value
        // 41 letters, one past the limit of 40 that the message names. A value that is too long
        // makes the whole row skipped.
        QTest::newRow("qualification over 40")
            << int(Qualif) << QString(41, u'Q')
            << "Ruolo-qualifica: \"" + QString(41, u'Q') +
                   "\" è troppo lungo: 41 caratteri, al massimo 40"
            << true;
        QTest::newRow("province of four letters")
            << int(Prov) << "Roma"
            << "Provincia di residenza: \"Roma\" è troppo lungo: 4 caratteri, al massimo 2" << true;
        // Only the start of the message is compared, so the expected line stops after the column
        // name.
        QTest::newRow("office over 50")
            << int(Office) << QString(51, u'U') << "Ufficio: \"" << true;
        QTest::newRow("number over 10") << int(Num) << "12345678901"
                                        << "N° iscrizione: \"" << true;
        // 78 letters fit on their own. The test body adds house number "12", and the two are
        // stored joined by a blank, so the value reaches 81 characters, one past 80.
        QTest::newRow("street and number over 80")
            << int(Street) << QString(78, u'V') << "Indirizzo e n° civico: \"" << true;
        // The message quotes the whole value upper-cased, as it would be stored, and names the one
        // letter that cannot be stored.
        QTest::newRow("a letter Windows-1252 lacks")
            << int(Name) << "Ștefan"
            << "Nome: il carattere \"Ș\" di \"ȘTEFAN\" non si può registrare" << true;
        QTest::newRow("postcode of six digits") << int(Cap) << "201001"
                                                << "CAP: \"201001\"" << true;
        // Bad dates and bad paying values do not skip the row (skipped is false): the row is still
        // written with that field empty.
        QTest::newRow("day, month and year with hyphens")
            << int(Birth) << "10-12-1985"
            << "Data di nascita: \"10-12-1985\" non è una data (AAAA-MM-GG o GG/MM/AAAA); il campo "
               "resta vuoto"
            << false;
        QTest::newRow("zero date") << int(Birth) << "0000-00-00"
                                   << "Data di nascita: \"0000-00-00\"" << false;
        // The text has the right shape but names a day that does not exist, and it is refused like
        // text of the wrong shape.
        QTest::newRow("a day February lacks") << int(Enrolled) << "31/02/1980"
                                              << "Data di iscrizione: \"31/02/1980\"" << false;
        QTest::newRow("paying neither yes nor no")
            << int(Paying) << "forse"
            << "Pagante: \"forse\" non è Sì o No; il campo resta vuoto" << false;
    }
    void badValuesAreNamedBeforeAnythingIsWritten() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QFETCH(bool, skipped);
        RegisterFixture reg;
        const int before = reg.count();
        // The bad value goes into a row that is otherwise good, with its own code and surname, so
        // the only problem is the value under test.
        QMap<int, QString> bad{{Cf, kBianchi}, {Surname, "Bianchi"}, {column, text}};
        // Street and house number are stored joined, so only the house number pushes the street
        // past its limit.
        if (column == Street)
            bad.insert(House, "12");
        NationalImport importer(
            reg.conn,
            nationalFile(m_dir, {nationalRow({{Cf, kRossi}, {Surname, "Rossi"}}), nationalRow(bad),
                                 nationalRow({{Cf, kVerdi}, {Surname, "Verdi"}})}));
        const NationalImportPlan plan = importer.plan();
        const QStringList problems = plan.problemLines();
        QCOMPARE(problems.size(), 1);
        // Every case gives exactly one problem line. Only its start, up to the expected text, is
        // compared.
        QVERIFY2(problems[0].startsWith("- riga 2 (riga 3 del file), " + line),
                 qPrintable(problems[0]));
        QCOMPARE(problems[0].endsWith("; riga saltata"), skipped);
        // A skipped row counts as unstorable and is dropped from newRows, so the summary counts 2
        // new members instead of 3.
        QCOMPARE(plan.unstorable, skipped ? 1 : 0);
        QVERIFY2(plan.summary().startsWith(
                     QStringLiteral("Nuovi iscritti da inserire: %1;").arg(skipped ? 2 : 3)),
                 qPrintable(plan.summary()));

        Listing listing;
        listing.follow(importer);
        // The run writes exactly the plan's newRows and lists one line for each: 2 when the bad
        // row is skipped, 3 when only its value is dropped.
        QCOMPARE(importer.run(plan).written, int(plan.newRows.size()));
        QCOMPARE(listing.written.size(), int(plan.newRows.size()));
        QCOMPARE(reg.count(), before + int(plan.newRows.size()));
        // A kept row stores the member without the bad value. A skipped row stores nothing under
        // its code.
        QCOMPARE(reg.count("CF = '" + kBianchi + "'"), skipped ? 0 : 1);
    }

    void updateNamesBadValuesAndGoesOn() {
        // FixedClock pins today's date for everything run while it lives.
        FixedClock clock;
        RegisterFixture reg;
        reg.addMember(1, kRossi, "ROSSI", {{"ENTE", "VECCHIO"}});
        // Both codes have letters in characters 10-11. The first reads as a day, and the second
        // does not read as a number.
        reg.addMember(2, "BBBBBB80A0MH501U", "OMOCODICE", {{"SESSO", "F"}});
        reg.addMember(3, "BBBBBB80A4XH501U", "ILLEGGIBILE",
                      {{"SESSO", "F"}, {"NDATA", QDate(1980, 1, 1)}});
        reg.addMember(4, kNeri, "NERI");
        const auto grid = nationalFile(
            m_dir,
            {nationalRow({{Cf, kRossi}, {Surname, "Rossi"}, {Ente, "ENTE DI TREDICI"}}),
             nationalRow({{Cf, "bbbbbb80a0mh501u"}, {Surname, "Omocodice"}}),
             nationalRow({{Cf, "BBBBBB80A4XH501U"}, {Surname, "Illeggibile"}, {Birth, "1-1-80"}}),
             nationalRow({{Cf, kNeri}, {Surname, "Neri"}})});
        NationalUpdate update(reg.conn, grid, NationalUpdate::allMembers(reg.conn));
        const NationalUpdatePlan plan = update.plan();
        // Grid row 1 is dropped for its Ente of 15 characters, over the limit of 12. That leaves
        // three matches, rows 2-4, the lower-case code included.
        QCOMPARE(int(plan.matches.size()), 3);
        QCOMPARE(plan.unstorable, 1);
        // In an update, a bad date or an unreadable sex keeps the stored value ("resta invariato")
        // where the import leaves the field empty. Row 3's two problems get a line each, in column
        // order.
        QCOMPARE(
            plan.problemLines(),
            (QStringList{"- riga 1 (riga 2 del file), Ente: \"ENTE DI TREDICI\" è troppo lungo: "
                         "15 caratteri, al massimo 12; riga saltata",
                         "- riga 3 (riga 4 del file), Data di nascita: \"1-1-80\" non è una data "
                         "(AAAA-MM-GG o GG/MM/AAAA); il campo resta invariato",
                         "- riga 3 (riga 4 del file), Sesso: i caratteri 10-11 di "
                         "\"BBBBBB80A4XH501U\" non sono un numero: il sesso non si ricava; il "
                         "campo resta invariato"}));
        // The three matched rows are written even though one of them has two problems.
        QCOMPARE(update.run(plan).written, 3);
        // Row 1 was skipped whole, so ENTE keeps its stored value.
        QCOMPARE(reg.member("ID = 1", "COGN, ENTE"), (SqlRow{"ROSSI", "VECCHIO"}));
        // The M stands for 1: day 01, a man.
        QCOMPARE(reg.member("ID = 2", "COGN, SESSO"), (SqlRow{"OMOCODICE", "M"}));
        // Neither unreadable value reaches the database: SESSO stays F and NDATA keeps the stored
        // date.
        QCOMPARE(reg.member("ID = 3", "COGN, SESSO, NDATA"),
                 (SqlRow{"ILLEGGIBILE", "F", QDate(1980, 1, 1)}));
        // The code's "41" gives F, derived during the update since the file has no sex column.
        QCOMPARE(reg.member("ID = 4", "COGN, SESSO"), (SqlRow{"NERI", "F"}));
    }

    void aRefusedRowIsNamedInItalianKeepingTheRowsBefore() {
        RegisterFixture reg;
        const int before = reg.count();
        // A rule of the database the plan does not check.
        reg.conn.execute("ALTER TABLE ISC ADD CONSTRAINT UQ_ISC_NUM UNIQUE (NUM)");
        NationalImport importer(
            reg.conn,
            nationalFile(m_dir, {nationalRow({{Cf, kRossi}, {Surname, "Rossi"}, {Num, "A1"}}),
                                 nationalRow({{Cf, kBianchi}, {Surname, "Bianchi"}, {Num, "A1"}}),
                                 nationalRow({{Cf, kNeri}, {Num, "A3"}})}));
        Listing listing;
        listing.follow(importer);
        int current = 0;
        // onRow reports each grid row as the run reaches it, so current is left at the row the
        // database refused.
        importer.onRow = [&](int row) { current = row; };
        try {
            // plan() checks nothing about duplicate numbers, so row 2 reaches the database. The
            // database refuses it, and run() throws instead of returning.
            importer.run(importer.plan());
            QFAIL("the run went on");
        } catch (const DatabaseError& e) {
            // The database's refusal is rephrased in Italian with the grid row, the file line and
            // the column.
            QVERIFY2(e.message().startsWith("Il database ha rifiutato la riga 2 (riga 3 del file), "
                                            "N° iscrizione: valore già presente."),
                     qPrintable(e.message()));
        }
        QCOMPARE(current, 2);
        // Row 1 stays written and listed, and row 3 is never reached.
        QCOMPARE(listing.written, QStringList{"Rossi "});
        QCOMPARE(reg.count(), before + 1);
    }

    // ---------------------------------------------------------------- values a person meant

    void cellReadings_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value"); // invalid: no value
        // Understood is true also for blank text, which has no value, and false for text the
        // reader cannot take as a value.
        QTest::addColumn<bool>("understood");
        const QDate birth(1985, 12, 10);
        QTest::newRow("date year first") << "date"
                                         << "1985-12-10" << QVariant(birth) << true;
        // Day first, as in GG/MM/AAAA, with the surrounding blanks trimmed.
        QTest::newRow("date as the grid shows spreadsheet dates")
            << "date"
            << " 10/12/1985 " << QVariant(birth) << true;
        // A time after the date, in any of these shapes, is dropped and the date is kept.
        QTest::newRow("date and a time, as spreadsheets export")
            << "date"
            << "1985-12-10 00:00:00" << QVariant(birth) << true;
        QTest::newRow("date and a short time") << "date"
                                               << "10/12/1985 8:30" << QVariant(birth) << true;
        QTest::newRow("date and time with T")
            << "date"
            << "1985-12-10T08:30:00.000" << QVariant(birth) << true;
        // Blank text is understood as no value, unlike text that does not read as a date.
        QTest::newRow("empty date") << "date"
                                    << "  " << QVariant() << true;
        // Words after the date make the whole text unreadable, unlike a trailing time.
        QTest::newRow("date and words") << "date"
                                        << "1985-12-10 circa" << QVariant() << false;
        QTest::newRow("ten letters") << "date"
                                     << "abcdefghij" << QVariant() << false;
        // Every spelling of yes, with or without accent, case or blanks, is stored as SI, and
        // every no as NO.
        for (const char* yes : {"Sì", "SÌ", "sì", "SI", "si", " Si "})
            QTest::newRow(qPrintable(QString("paying %1").arg(yes)))
                << "paying" << yes << QVariant("SI") << true;
        for (const char* no : {"No", "NO", "no"})
            QTest::newRow(qPrintable(QString("paying %1").arg(no)))
                << "paying" << no << QVariant("NO") << true;
        // Empty text is understood and has no value. Any other word is not understood.
        QTest::newRow("paying empty") << "paying"
                                      << "" << QVariant() << true;
        QTest::newRow("paying x") << "paying"
                                  << "x" << QVariant() << false;
        // Postcodes of digits are trimmed and padded with zeros on the left to five: "2010"
        // becomes "02010" and " 123 " becomes "00123". Text with letters is kept as it is.
        QTest::newRow("postcode of four digits") << "postcode"
                                                 << "2010" << QVariant("02010") << true;
        QTest::newRow("postcode with blanks") << "postcode"
                                              << " 123 " << QVariant("00123") << true;
        QTest::newRow("postcode whole") << "postcode"
                                        << "20100" << QVariant("20100") << true;
        QTest::newRow("postcode of letters") << "postcode"
                                             << "AB1" << QVariant("AB1") << true;
        // Sex comes from characters 10-11 of the code: "10" gives M and "41" gives F.
        QTest::newRow("sex of a man") << "sex" << kRossi << QVariant("M") << true;
        QTest::newRow("sex 41") << "sex" << kNeri << QVariant("F") << true;
        // Letters in characters 10-11 are read as the digits they stand in for under the homocode
        // rule. "0M" reads as 01 and gives M, and "QM" reads as 41 and gives F.
        QTest::newRow("sex of a homocode, 0 and M") << "sex"
                                                    << "BBBBBB80A0MH501U" << QVariant("M") << true;
        QTest::newRow("sex of a homocode, Q and M") << "sex"
                                                    << "BBBBBB80AQMH501U" << QVariant("F") << true;
        // A leading blank and lower case are dropped before the code is read.
        QTest::newRow("sex in small letters") << "sex"
                                              << " bbbbbb80aqmh501u" << QVariant("F") << true;
        // Not understood when characters 10-11 do not read as a number, or when the code is too
        // short to have them.
        QTest::newRow("sex not a number") << "sex"
                                          << "BBBBBB80A4XH501U" << QVariant() << false;
        QTest::newRow("sex of a short code") << "sex"
                                             << "RSSMRA" << QVariant() << false;
    }
    void cellReadings() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(bool, understood);
        using namespace NationalValues;
        if (kind == "date") {
            // A CellReading keeps "understood" apart from the optional value, so blank text can be
            // understood with no value.
            const CellReading<QDate> read = dateText(text);
            QCOMPARE(read.understood, understood);
            QCOMPARE(read.value ? QVariant(*read.value) : QVariant(), value);
        } else if (kind == "paying") {
            const CellReading<QString> read = payingText(text);
            QCOMPARE(read.understood, understood);
            QCOMPARE(read.value ? QVariant(*read.value) : QVariant(), value);
        } else if (kind == "postcode") {
            // postcodeText returns only the text to store, so no understood flag is checked.
            QCOMPARE(postcodeText(text), value.toString());
        } else {
            // sexOfCode has only an optional: having no value is the same as not understood.
            const std::optional<QString> sex = sexOfCode(text);
            QCOMPARE(sex.has_value(), understood);
            QCOMPARE(sex ? QVariant(*sex) : QVariant(), value);
        }
    }

    void importStoresWhatAPersonMeant() {
        // The clock pins today, so MODDATA2 can be compared with clock.today().
        FixedClock clock;
        RegisterFixture reg;
        NationalImport importer(reg.conn,
                                nationalFile(m_dir, {nationalRow({{Cf, kRossi},
                                                                  {Surname, "Rossi"},
                                                                  {Name, "Nicolò"},
                                                                  {Birth, "1985-12-10 00:00:00"},
                                                                  {Enrolled, "01/09/2020"},
                                                                  {Num, "A12"},
                                                                  {Paying, " sì "},
                                                                  {Town, "  milano  "},
                                                                  {Prov, "MI"},
                                                                  {Street, "Via Roma"},
                                                                  {House, "3"},
                                                                  {Cap, "2010"},
                                                                  {Tel, " 02 1234 "},
                                                                  {Email, "r@example.it"}})}));
        const NationalImportPlan plan = importer.plan();
        // Every value in the row is one the readers accept, so the plan names no problem.
        QVERIFY(plan.problems.isEmpty());
        QCOMPARE(importer.run(plan).written, 1);
        const SqlRow rossi = reg.member(
            "CF = '" + kRossi + "'", "COGN, NOME, NDATA, ISCDATA, NUM, PAGANTE, RCOM, RPROV, IND, "
                                     "CAP, TEL, EMAIL, SETTORE, STATO, MODDATA2");
        QCOMPARE(rossi, (SqlRow{"ROSSI", "NICOLÒ", QDate(1985, 12, 10), QDate(2020, 9, 1), "A12",
                                "SI", "MILANO", "MI", "Via Roma 3", "02010", "02 1234",
                                "r@example.it", "ZELVA", "I", clock.today()}));
    }

    void titleRowsAndBlankCodesAreSkipped() {
        RegisterFixture reg;
        NationalImport importer(
            reg.conn,
            nationalFile(m_dir, {nationalRow({{Cf, "CODICE FISCALE"}, {Surname, "COGNOME"}}),
                                 nationalRow({{Cf, "   "}, {Surname, "Senza codice"}}),
                                 nationalRow({{Cf, kRossi}})}));
        const NationalImportPlan plan = importer.plan();
        // newRows holds grid row numbers counting from 1. A blank code is counted but gives no
        // problem line, while a cell that is not a fiscal code is counted and named.
        QCOMPARE(plan.newRows, std::vector<int>{3});
        QCOMPARE(plan.withoutCode, 1);
        QCOMPARE(plan.notACode, 1);
        QCOMPARE(plan.problemLines(),
                 QStringList{"- riga 1 (riga 2 del file), Codice fiscale: \"CODICE FISCALE\" non "
                             "è un codice fiscale; riga saltata"});
    }

    void everyNewMemberHasItsOwnIdentifier() {
        RegisterFixture reg;
        QStringList rows;
        // The codes differ only in the two digits before the last letter, 00 to 24 (for example
        // "RSSMRA85T10A507S"), so all 25 are new.
        for (int i = 0; i < 25; ++i)
            rows << nationalRow(
                {{Cf, QStringLiteral("RSSMRA85T10A5%1S").arg(i, 2, 10, QChar('0'))}});
        NationalImport importer(reg.conn, nationalGrid(rows));
        QCOMPARE(importer.run(importer.plan()).written, 25);
        // Every row of ISC has a distinct ID, the fixture's own members included.
        QCOMPARE(reg.conn.select("SELECT COUNT(DISTINCT ID) FROM ISC").rows.front().front().toInt(),
                 reg.count());
    }

    void aStopKeepsWhatWasWrittenAndSaysSo() {
        RegisterFixture reg;
        const int before = reg.count();
        QStringList rows;
        for (int i = 0; i < 30; ++i)
            rows << nationalRow({{Cf, QStringLiteral("RSSMRA85T10A5%1S").arg(i, 2, 10, QChar('0'))},
                                 {Surname, QString::number(i)}});
        NationalImport importer(reg.conn, nationalGrid(rows));
        Listing listing;
        listing.follow(importer);
        int current = 0;
        importer.onRow = [&](int row) { current = row; };
        importer.stopRequested = [&] { return current == 12; }; // the click after row 12
        // The stop is asked after each row is written. Row 12 is written first, then the stop ends
        // the run, leaving rows 1-12, the last with surname "11".
        const NationalRunResult result = importer.run(importer.plan());
        QVERIFY(result.stopped);
        QCOMPARE(result.written, 12);
        QCOMPARE(listing.written.size(), 12);
        QCOMPARE(listing.written.last(), "11 ");
        // The rows written before the stop stay in the database.
        QCOMPARE(reg.count(), before + 12);
    }

    // ---------------------------------------------------------------- update rules

    void schoolGrade_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("qualification");
        QTest::addColumn<QString>("grade");
        // EL gives PRIMARIA and SUP gives SECONDARIA II GRADO. With both in one qualification, the
        // rule checked later wins.
        QTest::newRow("EL and SUP: the last rule wins") << ""
                                                        << "DOC. EL. SUP"
                                                        << "SECONDARIA II GRADO";
        QTest::newRow("el in lower case") << ""
                                          << "docente el"
                                          << "PRIMARIA";
        // EQ gives SECONDARIA I GRADO and overwrites a current PRIMARIA.
        QTest::newRow("EQ") << "PRIMARIA"
                            << "DOC MEDIA EQ"
                            << "SECONDARIA I GRADO";
        // The letters SUP inside SUPPL give no grade, so an empty current grade stays empty.
        QTest::newRow("SUPPL is no upper school") << ""
                                                  << "SUPPL. TEMP"
                                                  << "";
        // A current INFANZIA is kept whatever the qualification says.
        QTest::newRow("INFANZIA kept") << "INFANZIA"
                                       << "DOC MEDIA EQ"
                                       << "INFANZIA";
        // When no rule matches, the current grade is returned unchanged.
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
        // Member 1's stored code ends with a blank that the update must match through but leave in
        // place.
        reg.addMember(1, kRossi + " ", "ROSSI",
                      {{"PAGANTE", "NO"},
                       {"NDATA", QDate(1985, 12, 10)},
                       {"SETTORE", "ALTRO"},
                       {"STATO", "S"}});
        reg.addMember(2, kBianchi, "BIANCHI", {{"GRADO", "INFANZIA"}});
        reg.addMember(3, kVerdi, "VERDI");
        // A member with a NULL code can be neither matched nor counted as absent from the file.
        reg.addMember(4, QVariant(), "SENZA CODICE");
        const auto grid = nationalFile(m_dir, {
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
                                                               {Paying, ""}}),
                                              });
        // allMembers reads the register's member keys, which the update compares with the file's
        // codes.
        std::vector<MemberKey> members = NationalUpdate::allMembers(reg.conn);
        NationalUpdate update(reg.conn, grid, members);
        const NationalUpdatePlan plan = update.plan();
        // Grid row 1 is not a code, and row 3 repeats row 2's code, so only rows 2 and 4 match.
        // Verdi alone is not in the file, and the member without a code is not counted.
        QCOMPARE(int(plan.matches.size()), 2);
        QCOMPARE(plan.notInFile, 1);
        Listing listing;
        listing.follow(update);
        QCOMPARE(update.run(plan).written, 2);
        // Update lines start with "* ", followed by the surname and the name as the file has them.
        QCOMPARE(listing.written, (QStringList{"* Bianchi ", "* Rossì Mario"}));

        // Cells in the file overwrite the stored fields, and the sex is derived from the code. The
        // grade follows the rule where SUP wins over EL. NDATA, the code with its blank, SETTORE
        // and STATO are kept because the file lacks them or the update leaves them alone, and
        // MODDATA2 becomes today.
        QCOMPARE(reg.member("ID = 1", "COGN, NOME, SESSO, PAGANTE, NDATA, GRADO, ENTE, RCOM, CF, "
                                      "SETTORE, STATO, MODDATA2"),
                 (SqlRow{"ROSSÌ", "MARIO", "M", "SI", QDate(1985, 12, 10), "SECONDARIA II GRADO",
                         "MIUR", "PAVIA", kRossi + " ", "ALTRO", "S", clock.today()}));
        // The sex comes from the code's "45" and the date is read day first. The current INFANZIA
        // survives MEDIA EQ, and the empty paying cell leaves PAGANTE as a null string.
        QCOMPARE(reg.member("ID = 2", "SESSO, GRADO, NDATA, PAGANTE"),
                 (SqlRow{"F", "INFANZIA", QDate(1970, 3, 10),
                         QVariant(QMetaType::fromType<QString>())}));
        QVERIFY(reg.member("ID = 3", "MODDATA2").at(0).isNull()); // not in the file: untouched
    }
};

QTEST_GUILESS_MAIN(TestNational)
#include "tst_national.moc"
