/*
 * Drives the fiscal-code panel's two buttons against a fresh test database and checks three things
 * after each press: what lands in the single ISC row, what the prompter was asked, and what
 * reached the general error handling. initTestCase builds a temporary application folder holding a
 * copy of the municipalities database, then creates the data module, its connection and the panel,
 * and routes Guard failures into m_reported. Each test first replaces the only member with
 * putMember, then presses a button by object name, then reads the row back with storedMember. init
 * empties the prompter's record and the collected failures and unchecks the disclaimer box, so no
 * test sees an earlier test's prompts.
 */
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "data/DataModule.h"
#include "fiscalcode/FiscalCodeCardPanel.h"
#include "support/FakePrompter.h"
#include "support/FixedClock.h"
#include "support/TestDatabase.h"
#include "widgets/Guard.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = FakePrompter::Kind;

namespace {

// Expected warning when Calcola CF finds a required field missing. It is compared exactly, so the
// "\n\r" order must match the panel's text.
const QString kMandatory = QStringLiteral(
    "Compila tutti i dati obbligatori:\n\rcognome, nome, sesso, data e comune di nascita.");
// Expected warning when the birthplace matches no municipality. The rows with "Roma" and "ROMA "
// show that a trailing space is tolerated but a different case is not.
const QString kNoBirthPlace =
    QStringLiteral("Nessuna corrispondenza con il comune di nascita.\n\r"
                   "Controlla che il comune di nascita inserito sia esatto.");
// The closing note that follows a successful calculation while the disclaimer box is unchecked.
const QString kNotice = QStringLiteral(
    "N.B. Il C.F. calcolato è corretto dal punto di vista formale.\n\rPotrebbe però non "
    "corrispondere a quello fornito dall'Agenzia delle Entrate che lo modifica arbitrariamente "
    "nei casi di omocodia.");
// The decode rows with year digits 31 and 32 straddle this date: 31 is expected to give 2031 and
// 32 to give 1932.
const QDate kToday(2031, 6, 15); // the day the decoder takes for today

// The columns the two operations read and write, as stored.
const QStringList kColumns = {"COGN", "NOME", "SESSO", "NDATA", "NCOM", "NPROV", "CF", "MODDATA2"};

} // namespace

// "Calcola CF" and "CF inverso" pressed on one member of a fresh database, with a private
// copy of the real municipalities database beside the program.
class TestFiscalCodeCard : public QObject {
    Q_OBJECT
    FixedClock clock;

    // Fresh database for the members; it also provides the municipalities file that initTestCase
    // copies.
    TestDatabase m_db;
    // Serves as the application folder, so the settings, the installation and the municipalities
    // copy all live inside it.
    QTemporaryDir m_appDir;
    // Held by pointer because it can only be built in initTestCase, once the temporary folder's
    // path is known.
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Installation> m_installation;
    // Records every message, question and menu shown, and supplies the answers the tests queue
    // before a press.
    FakePrompter m_prompter;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<FiscalCodeCardPanel> m_panel;
    // Filled by the Guard handler installed in initTestCase.
    QStringList m_reported; // failures handed to the general error handling

    // Where the installation expects the municipalities database; the missing-database test moves
    // the file away and back through this path.
    QString comuniPath() const { return m_installation->comuniPath(); }

    // The only member, with the given columns set and the others NULL.
    void putMember(const QVariantMap& values) {
        // The dataset is closed before its table is changed underneath it, and reopened once the
        // new row exists.
        m_dm->ISC.close();
        // Removes every row, so ID 1 is the only member whatever earlier tests left.
        m_dm->Conn.execute("DELETE FROM ISC");
        // One placeholder per given column; for example {COGN, NOME} gives "INSERT INTO ISC (ID,
        // COGN, NOME) VALUES (1, ?, ?)".
        QStringList marks(values.size(), "?");
        // A QVariantMap returns keys() and values() in the same sorted key order, which keeps each
        // column paired with its value. Columns not given are stored as NULL.
        m_dm->Conn.execute(QStringLiteral("INSERT INTO ISC (ID, %1) VALUES (1, %2)")
                               .arg(values.keys().join(", "), marks.join(", ")),
                           QVariantList(values.values()));
        // Reopened so the panel works on the row just inserted.
        m_dm->openBase(m_dm->ISC);
    }

    // The member as the database holds it.
    QVariantMap storedMember() {
        // Reads through the connection rather than the dataset, so the tests see what was actually
        // written to the table.
        const SqlResult r = m_dm->Conn.select(
            QStringLiteral("SELECT %1 FROM ISC WHERE ID = 1").arg(kColumns.join(", ")));
        QVariantMap row;
        // Values come back in kColumns order, so the index pairs each name with its value.
        // rows.at(0) requires the member to exist.
        for (int i = 0; i < kColumns.size(); ++i)
            row[kColumns[i]] = r.rows.at(0).at(i);
        return row;
    }

    // A wrong object name yields a null pointer, and the click then crashes the test.
    void press(const char* button) { m_panel->findChild<QPushButton*>(button)->click(); }

private slots:
    void initTestCase() {
        const QString appPath = m_appDir.path() + u'/';
        m_settings = std::make_unique<Settings>(appPath);
        // Written before the Installation is built from the same ini.
        m_settings->ini().writeString("INSTALLAZIONE", "UtenteDatabaseLocale", "SYSDBA");
        m_installation = std::make_unique<Installation>(m_settings->ini(), appPath);
        // The data folder must exist first, since QFile::copy does not create folders.
        QVERIFY(QDir(appPath).mkpath("Zelvano_Data"));
        // Works on a private copy, so renaming the file in the missing-database test never touches
        // the shared one.
        QVERIFY(QFile::copy(m_db.comuniTarget().path, comuniPath()));

        m_dm = std::make_unique<DataModule>(m_prompter);
        m_dm->Conn.setTarget(m_db.target());
        m_dm->Conn.connect();
        // The panel keeps references to the data module, the installation and the prompter, so all
        // three must outlive it.
        m_panel = std::make_unique<FiscalCodeCardPanel>(*m_dm, *m_installation, m_prompter);
        m_panel->operations().today = [] { return kToday; };
        // Failures are collected instead of being shown, so the tests can compare their texts.
        Guard::setHandler([this](const std::exception& e) { m_reported << e.what(); });
    }
    void cleanupTestCase() {
        // Cleared first so no handler is left holding the captured this.
        Guard::setHandler({});
        // The panel is destroyed before the data module it refers to.
        m_panel.reset();
        m_dm.reset();
    }
    void init() {
        m_prompter.clear();
        m_reported.clear();
        // Unchecked by default, so the closing note is shown unless a test checks the box.
        m_panel->findChild<QCheckBox*>("cBoxDisclaimer")->setChecked(false);
    }

    void computesAndStoresTheCode_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("cardProv");
        QTest::addColumn<QString>("code");    // stored CF; empty: nothing written
        QTest::addColumn<QString>("prov");    // stored NPROV
        QTest::addColumn<QString>("warning"); // empty: none

        // Builds one row per call, in the column order declared above.
        const auto row = [](const char* title, const QString& surname, const QString& name,
                            const QString& sex, const QDate& birth, const QString& place,
                            const QString& cardProv, const QString& code, const QString& prov,
                            const QString& warning) {
            QTest::newRow(title) << surname << name << sex << birth << place << cardProv << code
                                 << prov << warning;
        };
        const QDate march5(1970, 3, 5);
        // In the title's 70C45, 70 is the year and C is March. 45 is day 5 plus 40 for a woman, as
        // the decode rows "day 45" and "day 05" also show.
        row("female born 5 March 1970: 70C45", "ROSSI", "MARIA", "F", march5, "ROMA", "",
            "RSSMRA70C45H501N", "RM", "");
        row("trailing space in the municipality", "ROSSI", "MARIA", "F", march5, "ROMA ", "",
            "RSSMRA70C45H501N", "RM", "");
        // "Roma" finds no match while "ROMA " does: the lookup trims spaces but does not fold
        // case. Nothing is stored and only the warning is shown.
        row("municipality in another case", "ROSSI", "MARIA", "F", march5, "Roma", "", "", "",
            kNoBirthPlace);
        // The same municipality gives A744 for a 1960 birth and M335 for a 2015 one, so the code
        // chosen depends on the birth date.
        row("BELLAGIO before its new code", "BIANCHI", "LUCA", "M", QDate(1960, 5, 1), "BELLAGIO",
            "", "BNCLCU60E01A744E", "CO", "");
        row("BELLAGIO after its new code", "BIANCHI", "LUCA", "M", QDate(2015, 5, 1), "BELLAGIO",
            "", "BNCLCU15E01M335Z", "CO", "");
        // CASTRO exists in two provinces. Here the card already holds LE, so no menu is shown,
        // unlike in the operator-choice test.
        row("same name in two provinces: the card's", "BIANCHI", "LUCA", "M", QDate(1980, 1, 1),
            "CASTRO", "LE", "BNCLCU80A01M261T", "LE", "");
        // These rows all leave CF empty and show kMandatory. An empty name, a blank surname, sex
        // in lower case, a blank municipality and an invalid date all count as missing.
        row("no name", "ROSSI", "", "F", march5, "ROMA", "", "", "", kMandatory);
        row("blank surname", "  ", "MARIA", "F", march5, "ROMA", "", "", "", kMandatory);
        row("sex in lower case", "ROSSI", "MARIA", "f", march5, "ROMA", "", "", "", kMandatory);
        row("blank municipality", "ROSSI", "MARIA", "F", march5, "   ", "", "", "", kMandatory);
        row("no birth date", "ROSSI", "MARIA", "F", QDate(), "ROMA", "", "", "", kMandatory);
    }
    void computesAndStoresTheCode() {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(QDate, birth);
        QFETCH(QString, place);
        QFETCH(QString, cardProv);
        QFETCH(QString, code);
        QFETCH(QString, prov);
        QFETCH(QString, warning);
        // A QVariantMap, so the columns go to putMember sorted by name; an empty cardProv is
        // stored as an empty string, not NULL.
        putMember({{"COGN", surname},
                   {"NOME", name},
                   {"SESSO", sex},
                   {"NDATA", birth},
                   {"NCOM", place},
                   {"NPROV", cardProv}});
        press("bCalcolaCF");

        const QVariantMap stored = storedMember();
        QCOMPARE(stored["CF"].toString(), code);
        // When the row expects no province, the card's own value must be left as it was.
        QCOMPARE(stored["NPROV"].toString(), prov.isEmpty() ? cardProv : prov);
        // MODDATA2 is set only when a code is written. Otherwise it stays NULL, which reads as an
        // invalid date.
        QCOMPARE(stored["MODDATA2"].toDate(), code.isEmpty() ? QDate() : clock.today());
        QCOMPARE(stored["NCOM"].toString(), place); // never rewritten
        // The open dataset must show the new code too, not only the table.
        QCOMPARE(m_dm->ISC.text("CF"), code);
        QVERIFY(m_reported.isEmpty());
        if (warning.isEmpty()) {
            QCOMPARE(m_prompter.calls().size(), 1); // the closing note only
            QCOMPARE(m_prompter.last().kind, Kind::Information);
            QCOMPARE(m_prompter.last().caption, "Zelva: calcolo del codice fiscale");
            QCOMPARE(m_prompter.last().text, kNotice);
        } else {
            // Exactly one call: the warning replaces the closing note and is not added to it.
            QCOMPARE(m_prompter.calls().size(), 1);
            QVERIFY(m_prompter.asked(Kind::Warning, warning));
        }
    }

    // CASTRO is a municipality of Bergamo and one of Lecce: with no province on the card the
    // operator chooses, seeing both; closing the menu writes nothing.
    void birthPlaceOfTwoProvincesIsChosenByTheOperator_data() {
        QTest::addColumn<QString>("answer"); // empty: the menu is closed
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("prov");
        // Each menu entry reads "NAME (PROV) - code". The chosen entry decides both the code
        // written and the province stored.
        QTest::newRow("Lecce") << "CASTRO (LE) - M261"
                               << "BNCLCU80A01M261T"
                               << "LE";
        QTest::newRow("Bergamo") << "CASTRO (BG) - C337"
                                 << "BNCLCU80A01C337Z"
                                 << "BG";
        // Cancelling the menu must leave CF and NPROV NULL, which read back as empty strings.
        QTest::newRow("no choice") << ""
                                   << ""
                                   << "";
    }
    void birthPlaceOfTwoProvincesIsChosenByTheOperator() {
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(QString, prov);
        putMember({{"COGN", "BIANCHI"},
                   {"NOME", "LUCA"},
                   {"SESSO", "M"},
                   {"NDATA", QDate(1980, 1, 1)},
                   {"NCOM", "CASTRO"}});
        // Checked so that the closing note adds no second call and the menu is the only one.
        m_panel->findChild<QCheckBox*>("cBoxDisclaimer")->setChecked(true);
        // The answer is queued before the press, because the menu is shown during the click.
        answer.isEmpty() ? m_prompter.answerCancel() : m_prompter.answerText(answer);
        press("bCalcolaCF");

        QCOMPARE(m_prompter.calls().size(), 1);
        QCOMPARE(m_prompter.last().kind, Kind::Menu);
        // Both provinces are offered, BG before LE.
        QCOMPARE(m_prompter.lastMenuEntries,
                 (QStringList{"CASTRO (BG) - C337", "CASTRO (LE) - M261"}));
        const QVariantMap stored = storedMember();
        QCOMPARE(stored["CF"].toString(), code);
        QCOMPARE(stored["NPROV"].toString(), prov);
        QCOMPARE(stored["NCOM"].toString(), QStringLiteral("CASTRO"));
        // Even when nothing is chosen, the dataset must not be left in edit mode.
        QVERIFY(!m_dm->ISC.isEditing());
    }

    void disclaimerBoxHidesTheClosingNote() {
        putMember({{"COGN", "ROSSI"},
                   {"NOME", "MARIA"},
                   {"SESSO", "F"},
                   {"NDATA", QDate(1970, 3, 5)},
                   {"NCOM", "ROMA"}});
        // With the box checked the code is still written, but no note is shown.
        m_panel->findChild<QCheckBox*>("cBoxDisclaimer")->setChecked(true);
        press("bCalcolaCF");
        QCOMPARE(storedMember()["CF"].toString(), "RSSMRA70C45H501N");
        QVERIFY(m_prompter.calls().isEmpty());
    }

    void decodesTheStoredCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("prov");

        const auto row = [](const char* title, const QString& code, const QString& sex,
                            const QDate& birth, const QString& place, const QString& prov) {
            QTest::newRow(title) << code << sex << birth << place << prov;
        };
        // The member starts with no sex, born on 1 January 2000 in MILANO (MI).
        const QDate before(2000, 1, 1);
        const QDate march5(1970, 3, 5);
        // A day above 40 means a woman: 45 gives F and day 5, while 05 gives M and day 5.
        row("day 45: female, day 5", "RSSMRA70C45H501N", "F", march5, "ROMA", "RM");
        row("day 05: male, day 5", "RSSMRA70C05H501N", "M", march5, "ROMA", "RM");
        // With today in 2031, the digits 31 give 2031 and 32 give 1932, as the two titles say.
        row("this year's digits: 2000s", "RSSMRA31C05H501N", "M", QDate(2031, 3, 5), "ROMA", "RM");
        row("next year's digits: 1900s", "RSSMRA32C05H501N", "M", QDate(1932, 3, 5), "ROMA", "RM");
        // A code that was abolished still decodes to its municipality, BELLAGIO in CO.
        row("abolished municipality code", "BNCLCU60E01A744E", "M", QDate(1960, 5, 1), "BELLAGIO",
            "CO");
        // A Z code is expected to decode to the country name FRANCIA, with province EE.
        row("foreign country", "RSSMRA70C45Z110X", "F", march5, "FRANCIA", "EE");
        // The sex and the date are still decoded, while the unknown place code leaves MILANO and
        // MI as they were.
        row("unknown municipality code keeps the place", "RSSMRA70C45Z999X", "F", march5, "MILANO",
            "MI");
        // A month letter with no month, or B with day 31, leaves the sex NULL and the date at
        // 2000-01-01.
        row("month letter not a month: nothing decoded", "RSSMRA70F05H501N", "", before, "MILANO",
            "MI");
        row("no such day: nothing decoded", "RSSMRA70B31H501N", "", before, "MILANO", "MI");
    }
    void decodesTheStoredCode() {
        QFETCH(QString, code);
        QFETCH(QString, sex);
        QFETCH(QDate, birth);
        QFETCH(QString, place);
        QFETCH(QString, prov);
        // CF is the only input; the other columns show which fields the decode overwrites.
        putMember({{"COGN", "ROSSI"},
                   {"NOME", "MARIA"},
                   {"CF", code},
                   {"NDATA", QDate(2000, 1, 1)},
                   {"NCOM", "MILANO"},
                   {"NPROV", "MI"}});
        press("bCalcolaCFinverso");

        const QVariantMap stored = storedMember();
        QCOMPARE(stored["SESSO"].toString(), sex);
        QCOMPARE(stored["NDATA"].toDate(), birth);
        QCOMPARE(stored["NCOM"].toString(), place);
        QCOMPARE(stored["NPROV"].toString(), prov);
        QCOMPARE(stored["CF"].toString(), code);
        QCOMPARE(stored["MODDATA2"].toDate(), clock.today()); // saved in every case
        // The dataset must show the decoded date, not only the table.
        QCOMPARE(m_dm->ISC.value("NDATA").toDate(), birth);
        // A successful decode shows nothing.
        QVERIFY(m_prompter.calls().isEmpty());
        QVERIFY(m_reported.isEmpty());
    }

    void codeOfWrongShapeAsksAndChangesNothing_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        const auto row = [](const char* title, const QString& code, const QString& surname,
                            bool yes, const QString& question) {
            QTest::newRow(title) << code << surname << yes << question;
        };
        // Lower case fails the shape check even though the letters would otherwise form a valid
        // code.
        row("lower case, answer yes", "rssmra70c45h501n", "ROSSI", true,
            "Il codice fiscale * rssmra70c45h501n * di ROSSI MARIA non è valido. \n\r"
            "Vuoi continuare?");
        // An M where a digit is expected also fails the shape check.
        row("homocode variant, answer no", "RSSMRA70C45H50MN", "ROSSI", false,
            "Il codice fiscale * RSSMRA70C45H50MN * di ROSSI MARIA non è valido. \n\r"
            "Vuoi continuare?");
        // With no surname the name is left out as well, although NOME is MARIA, which leaves the
        // doubled spaces around the empty code.
        row("no code, no surname", "", "", true,
            "Il codice fiscale *  *  non è valido. \n\rVuoi continuare?");
    }
    void codeOfWrongShapeAsksAndChangesNothing() {
        QFETCH(QString, code);
        QFETCH(QString, surname);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        putMember({{"COGN", surname}, {"NOME", "MARIA"}, {"CF", code}, {"NCOM", "MILANO"}});
        const QVariantMap before = storedMember();
        // The answer is queued before the press; whichever answer is given, the test expects no
        // change.
        yes ? m_prompter.answerYes() : m_prompter.answerNo();
        press("bCalcolaCFinverso");
        QCOMPARE(m_prompter.calls().size(), 1);
        QCOMPARE(m_prompter.last().kind, Kind::Question);
        QCOMPARE(m_prompter.last().caption, "Zelva: richiesta di conferma");
        QCOMPARE(m_prompter.last().text, question);
        // The whole row, MODDATA2 included, must be identical to its state before the press.
        QCOMPARE(storedMember(), before);
        QVERIFY(!m_dm->ISC.isEditing());
    }

    // The day digits pass the shape check (no letter A-Z) but are no number: the member is
    // saved unchanged, then the failure reaches the general handling.
    void dayDigitsThatAreNoNumberAreReported() {
        // The x is not an A–Z letter, so the code passes the shape check, yet the day cannot be
        // read as a number.
        putMember({{"CF", "RSSMRA70C4xH501N"}, {"NDATA", QDate(2000, 1, 1)}, {"NCOM", "MILANO"}});
        press("bCalcolaCFinverso");
        const QVariantMap stored = storedMember();
        QCOMPARE(stored["NDATA"].toDate(), QDate(2000, 1, 1));
        QVERIFY(stored["SESSO"].isNull());
        // The member is saved before the failure, so MODDATA2 is still set to today.
        QCOMPARE(stored["MODDATA2"].toDate(), clock.today());
        QCOMPARE(m_reported, QStringList{"L'anno o il giorno di nascita del codice fiscale "
                                         "* RSSMRA70C4xH501N * non sono numeri."});
    }

    void missingMunicipalitiesDatabaseIsReported_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("messages"); // plain messages after the report
        // Calcola CF shows nothing after the report, while CF inverso adds one plain message.
        QTest::newRow("Calcola CF") << "bCalcolaCF" << QStringList{};
        QTest::newRow("CF inverso")
            << "bCalcolaCFinverso"
            << QStringList{"Il database con i codici dei comuni non è disponibile."};
    }
    void missingMunicipalitiesDatabaseIsReported() {
        QFETCH(QString, button);
        QFETCH(QStringList, messages);
        putMember({{"COGN", "ROSSI"},
                   {"NOME", "MARIA"},
                   {"SESSO", "F"},
                   {"NDATA", QDate(1970, 3, 5)},
                   {"NCOM", "ROMA"},
                   {"CF", "RSSMRA70C45H501N"}});
        const QVariantMap before = storedMember();
        // The file is moved aside rather than deleted. It is restored right after the press and
        // before any check, because a failing QCOMPARE returns early and would otherwise leave the
        // file missing for later tests.
        const QString aside = comuniPath() + ".aside";
        QVERIFY(QFile::rename(comuniPath(), aside));
        press(button.toLatin1());
        QVERIFY(QFile::rename(aside, comuniPath()));

        // The report names the full path that was looked for.
        QCOMPARE(m_reported,
                 QStringList{"Manca il file del database dei comuni \"" + comuniPath() + "\"."});
        QStringList shown;
        for (const FakePrompter::Call& call : m_prompter.calls())
            shown << call.text;
        QCOMPARE(shown, messages);
        // Every call shown must be a plain message, one per expected text.
        QCOMPARE(m_prompter.count(Kind::Message), messages.size());
        QCOMPARE(storedMember(), before);
        // The municipalities dataset must be left closed after the failed open.
        QVERIFY(!m_dm->COMUNI.isActive());
    }
};

// Creates the application the panel's widgets need, then runs every private slot, each _data slot
// feeding its test.
QTEST_MAIN(TestFiscalCodeCard)
#include "tst_fiscalcodecard.moc"
