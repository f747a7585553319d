/*
 * Tests the "Esporta..." button of the members tab, which offers two CSV exports of the ISC rows
 * the dataset currently shows: an e-mail list and an address-book contacts file. Members are
 * inserted into ISC through SQL, then openBase loads them into the dataset, optionally filtered or
 * sorted. exportTo then queues the menu item and the save path and clicks the button. The checks
 * cover the exact bytes written, the closing messages, the listing of values a spreadsheet might
 * read as formulas, the refusal to overwrite an existing file, and write failures.
 */
#include "AdminShell.h"
#include "importexport/ExportModule.h"
#include "support/FileSizeLimit.h"
#include "support/OutsideTools.h"

#include <QTest>
#include <QToolButton>

namespace {

// Both menu texts serve as answers to the menu prompt and as the expected menu entries.
const QString kMailItem = "E-MAIL visualizzati in tabella";
const QString kContactsItem = "CONTATTI visualizzati in tabella";

// Raw UTF-16 code units in the machine's byte order, two bytes each, with no byte-order mark; on
// little-endian "F" becomes "F\0".
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

const QString kContactsHeader =
    "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,"
    "Phonetic Last Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,"
    "Organization Title,Organization Department,Birthday,Notes,Photo,Labels,"
    "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 \u2013 Value\r";
const QString kFourteenCommas(14, ',');

// A contact line as the address book reads it.
QString contactLine(const QString& first, const QString& last, const QString& email,
                    const QString& mobile) {
    // "first,,last" fills fields 0 to 2, and the 14 commas leave fields 3 to 15 empty, so "*
    // myContacts" is field 16, "*" is 17, the e-mail is 18, "Cellulare" is 19 and the mobile is
    // 20; the line ends in CR only.
    return first + ",," + last + kFourteenCommas + "* myContacts,*," + email + ",Cellulare," +
           mobile + "\r";
}

} // namespace

// The "Esporta..." button of the members tab in the real main window.
class TestMembersExport : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellRig> rig;
    // Found by object name in init.
    QToolButton* button = nullptr;

    void addMember(int id, const QVariantMap& values) {
        // Column names and named parameters both come from the map's sorted keys; for example, id
        // 1 with COGN gives INSERT INTO ISC (COGN,ID) VALUES (:COGN,:ID).
        QVariantMap all = values;
        all.insert("ID", id);
        const QStringList columns = all.keys();
        rig->dm->Conn.execute(
            QString("INSERT INTO ISC (%1) VALUES (:%2)").arg(columns.join(','), columns.join(",:")),
            all);
    }
    // Chooses a menu item and answers the save dialog with path; the bytes of the file
    // written (at path, or where given).
    QByteArray exportTo(const QString& item, const QString& path, QString written = {}) {
        // The first answer goes to the menu and the second to the save dialog, in that order.
        rig->prompter.answerText(item);
        rig->prompter.answerText(path);
        button->click();
        QFile f(written.isEmpty() ? path : written);
        // "(nessun file)" marks a file that could not be opened, which is what the failure tests
        // expect to get back.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nessun file)");
    }

private slots:
    void init() {
        rig = adminShell();
        button = rig->window->findChild<QToolButton*>("bEsporta");
        QVERIFY(button);
    }
    void cleanup() {
        QVERIFY(!rig->prompter.hasPendingAnswers());
        rig.reset();
    }

    void theButtonSitsInTheMembersActionsAndOffersTwoExports() {
        // The button must sit in the members' actions panel; Cancel closes the menu after its
        // entries and font size are recorded.
        QCOMPARE(button->parentWidget()->objectName(), "PanelAzioniIscritti");
        QCOMPARE(button->text(), "Esporta...");
        rig->prompter.answerCancel();
        button->click();
        QCOMPARE(rig->prompter.lastMenuEntries, (QStringList{kMailItem, kContactsItem}));
        QCOMPARE(rig->prompter.lastMenuPointSize, 12);
    }

    void mailListHasOneLinePerListedMember() {
        addMember(1, {{"COGN", "ALFA"}, {"EMAIL", "alfa@esempio.it"}});
        addMember(2, {{"COGN", "BETA"}});
        addMember(3, {{"COGN", "GAMMA"}, {"EMAIL", " gàmma@esempio.it"}});
        addMember(4, {{"COGN", "ZETA"}, {"EMAIL", "zeta@esempio.it"}});
        Dataset& isc = rig->dm->ISC;
        rig->dm->openBase(isc);
        // Only IDs below 4 pass, so ZETA is left out; the filter takes effect once setFiltered is
        // on.
        isc.setFilter([](const Dataset& d, RowId row) {
            return d.rowValue(row, d.fieldIndex("ID")).toInt() < 4;
        });
        isc.setFiltered(true);

        const QString path = rig->dir.filePath("indirizzi"); // the extension is added
        // One CRLF line per shown member: BETA has no e-mail and gives an empty line, the leading
        // space of the third address is kept, and "à" is written as the single byte 0xE0 (Latin-1,
        // not UTF-8).
        QCOMPARE(exportTo(kMailItem, path, path + ".csv"),
                 QByteArray("alfa@esempio.it\r\n\r\n g\xE0mma@esempio.it\r\n"));
        // Call 0 is the menu and call 1 is the save prompt.
        QCOMPARE(rig->prompter.calls().at(1).kind, FakePrompter::Kind::SaveFile);
        QCOMPARE(rig->prompter.calls().at(1).caption,
                 "Esportazione indirizzi e-mail in CSV (file delimitati da separatore di elenco).");
        // The count is 3 and includes the member without an e-mail.
        QCOMPARE(rig->prompter.last().text,
                 "Esportazione completata nel file \"" + path + ".csv\".\nIscritti esportati: 3.");
    }

    // One member per row: the line the contacts file gets for it. Only fields that hold a
    // comma, a quote or a line break are quoted; every other line is as it always was.
    void contactLines_data() {
        QTest::addColumn<QVariantMap>("member");
        QTest::addColumn<QString>("line");
        // Surrounding spaces are trimmed from every field, and a bare mobile number gets the "+39"
        // prefix.
        QTest::newRow("plain, trimmed") << QVariantMap{{"COGN", " Rossi "},
                                                       {"NOME", " Mario "},
                                                       {"EMAIL", " m@r.it "},
                                                       {"CELL", " 3331234567 "}}
                                        << contactLine("Mario", "Rossi", "m@r.it", "+393331234567");
        QTest::newRow("nothing but a surname")
            << QVariantMap{{"COGN", "Zeta"}} << contactLine("", "Zeta", "", "");
        // A comma inside the value makes the field quoted.
        QTest::newRow("two addresses")
            << QVariantMap{{"COGN", "Neri"},
                           {"NOME", "Lara"},
                           {"EMAIL", "lara@a.it, lara@b.it"},
                           {"CELL", "333"}}
            << contactLine("Lara", "Neri", "\"lara@a.it, lara@b.it\"", "+39333");
        // The quote is doubled and the whole field is quoted.
        QTest::newRow("a quote") << QVariantMap{{"COGN", "Bo"}, {"NOME", "\"Lara"}}
                                 << contactLine("\"\"\"Lara\"", "Bo", "", "");
        QTest::newRow("a comma in the surname") << QVariantMap{{"COGN", "Senza, Cellulare"}}
                                                << contactLine("", "\"Senza, Cellulare\"", "", "");
        // A CR or an LF inside a value also makes the field quoted.
        QTest::newRow("line breaks") << QVariantMap{{"COGN", "Riga\nDue"}, {"NOME", "A\rB"}}
                                     << contactLine("\"A\rB\"", "\"Riga\nDue\"", "", "");
        // An empty or blank mobile stays empty, with no prefix alone.
        QTest::newRow("empty mobile")
            << QVariantMap{{"COGN", "A"}, {"CELL", ""}} << contactLine("", "A", "", "");
        QTest::newRow("blank mobile")
            << QVariantMap{{"COGN", "A"}, {"CELL", "   "}} << contactLine("", "A", "", "");
        // A number that already starts with "+39" is only trimmed; its inner spaces stay.
        QTest::newRow("prefix already there")
            << QVariantMap{{"COGN", "A"}, {"CELL", " +39 333 123456"}}
            << contactLine("", "A", "", "+39 333 123456");
        // A leading "0039" becomes "+39".
        QTest::newRow("prefix with two zeros") << QVariantMap{{"COGN", "A"}, {"CELL", "0039333"}}
                                               << contactLine("", "A", "", "+39333");
        QTest::newRow("other country") << QVariantMap{{"COGN", "A"}, {"CELL", "+41791234567"}}
                                       << contactLine("", "A", "", "+41791234567");
        // A landline gets the "+39" prefix as well, with its space kept.
        QTest::newRow("landline") << QVariantMap{{"COGN", "A"}, {"CELL", "059 123456"}}
                                  << contactLine("", "A", "", "+39059 123456");
    }
    void contactLines() {
        QFETCH(QVariantMap, member);
        QFETCH(QString, line);
        addMember(1, member);
        rig->dm->openBase(rig->dm->ISC);
        const QByteArray bytes = exportTo(kContactsItem, rig->dir.filePath("contatti.csv"));
        QCOMPARE(bytes.left(2), QByteArray("F\0", 2)); // no byte-order mark
        // The bytes are compared first as decoded text, which gives a readable failure, and then
        // byte for byte.
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                    bytes.size() / 2),
                 kContactsHeader + line);
        QCOMPARE(bytes, utf16(kContactsHeader + line));
    }

    void theClosingMessageListsFormulaLikeValues_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("listed");
        QTest::newRow("e-mail") << kMailItem
                                << "\nriga 2, EMAIL: =HYPERLINK(\"x\")"
                                   "\nriga 3, EMAIL: @tutti";
        QTest::newRow("contatti")
            << kContactsItem
            << "\nriga 3, First Name: -Ugo\nriga 3, E-mail 1 - Value: =HYPERLINK(\"x\")"
               "\nriga 4, Last Name: +Rossi\nriga 4, E-mail 1 - Value: @tutti"
               "\nriga 4, Phone 1 \u2013 Value: +39=1+1";
    }
    void theClosingMessageListsFormulaLikeValues() {
        QFETCH(QString, item);
        QFETCH(QString, listed);
        addMember(1, {{"COGN", "Alfa"}, {"EMAIL", "a@b.it"}, {"CELL", "+39 333"}});
        addMember(2, {{"COGN", "Beta"}, {"NOME", "-Ugo"}, {"EMAIL", "=HYPERLINK(\"x\")"}});
        addMember(3, {{"COGN", "+Rossi"}, {"EMAIL", "@tutti"}, {"CELL", "=1+1"}});
        Dataset& isc = rig->dm->ISC;
        rig->dm->openBase(isc);
        // Sorting by ID writes the rows in insertion order, which fixes the row numbers in the
        // message.
        isc.sortBy("ID");
        const QString path = rig->dir.filePath("elenco.csv");
        exportTo(item, path);
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Information);
        QCOMPARE(rig->prompter.last().caption,
                 "Zelva: esportazione in CSV (file delimitati da separatore di elenco)");
        QCOMPARE(rig->prompter.last().text,
                 "Esportazione completata nel file \"" + path +
                     "\".\nIscritti esportati: 3.\n\nAttenzione: un foglio di calcolo potrebbe "
                     "leggere come formule questi valori, che iniziano con =, +, - o @ (" +
                     QString::number(listed.count('\n')) + " in tutto):" + listed);
    }

    // The address book's file as a spreadsheet program reads it: every value in its column.
    void libreOfficeReadsTheContactsInTheirColumns() {
        // The test is skipped when LibreOffice is not available.
        ZELVANO_REQUIRE_TOOL(OutsideTools::libreOffice(), "LibreOffice");
        // A comma in the surname and in the e-mail and quotes in the name check that quoting keeps
        // every value in its own column.
        addMember(1, {{"COGN", "Nicolò, Bianchi"},
                      {"NOME", "\"Lara\""},
                      {"EMAIL", "lara@a.it, lara@b.it"},
                      {"CELL", "333 1234567"}});
        addMember(2, {{"COGN", "Zeta"}, {"NOME", "Ugo"}, {"CELL", ""}});
        Dataset& isc = rig->dm->ISC;
        rig->dm->openBase(isc);
        isc.sortBy("ID");
        const QString path = rig->dir.filePath("contatti.csv");
        exportTo(kContactsItem, path);
        QString error;
        // As in LibreOffice's import dialog: comma-separated, Unicode (UTF-16).
        const QList<QStringList> rows =
            OutsideTools::spreadsheetRows(path, &error, "CSV:44,34,65535");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The header plus two members, each with all 21 columns.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].size(), 21);
        QCOMPARE(rows[0][20], "Phone 1 \u2013 Value");
        const auto expected = [](const QString& first, const QString& last, const QString& email,
                                 const QString& mobile) {
            QStringList fields(21);
            fields[0] = first;
            fields[2] = last;
            fields[16] = "* myContacts";
            fields[17] = "*";
            fields[18] = email;
            fields[19] = "Cellulare";
            fields[20] = mobile;
            return fields;
        };
        QCOMPARE(rows[1],
                 expected("\"Lara\"", "Nicolò, Bianchi", "lara@a.it, lara@b.it", "+39333 1234567"));
        // An empty CELL gives an empty phone column.
        QCOMPARE(rows[2], expected("Ugo", "Zeta", "", ""));
    }

    void anExistingFileIsRefusedAndUntouched_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("e-mail") << kMailItem;
        QTest::newRow("contatti") << kContactsItem;
    }
    void anExistingFileIsRefusedAndUntouched() {
        QFETCH(QString, item);
        addMember(1, {{"COGN", "ALFA"}, {"EMAIL", "alfa@esempio.it"}});
        rig->dm->openBase(rig->dm->ISC);
        const QString path = rig->dir.filePath("esistente.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("da non toccare");
        f.close();
        // The bytes that were already there come back unchanged.
        QCOMPARE(exportTo(item, path), QByteArray("da non toccare"));
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QCOMPARE(rig->prompter.last().caption,
                 "Zelva: esportazione in CSV (file delimitati da separatore di elenco)");
        QCOMPARE(rig->prompter.last().text, "Esportazione annullata: il nome del file che hai "
                                            "scelto è già utilizzato da un altro file.");
    }

    void aFileThatCannotBeWrittenIsReported_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("e-mail, no folder") << kMailItem << false;
        QTest::newRow("contatti, no folder") << kContactsItem << false;
        QTest::newRow("e-mail, disk full") << kMailItem << true;
        QTest::newRow("contatti, disk full") << kContactsItem << true;
    }
    void aFileThatCannotBeWrittenIsReported() {
        QFETCH(QString, item);
        QFETCH(bool, diskFull);
        // 50 members make a file much larger than the 100 used for the disk-full rows.
        for (int id = 1; id <= 50; ++id)
            addMember(id, {{"COGN", "ISCRITTO"}, {"EMAIL", "iscritto@esempio.it"}});
        rig->dm->openBase(rig->dm->ISC);
        // The "no folder" rows aim at a subfolder that does not exist.
        const QString path = rig->dir.filePath(diskFull ? "elenco.csv" : "manca/elenco.csv");
        {
            // The limit lives only inside this block, so the checks after it run without it.
            const FileSizeLimit limit(diskFull ? 100 : 1 << 30);
            QCOMPARE(exportTo(item, path), QByteArray("(nessun file)"));
        }
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QVERIFY(rig->prompter.last().text.contains("elenco.csv"));
        // No file, full or partial, starting with "elenco" is left in the directory.
        QCOMPARE(QDir(rig->dir.path()).entryList({"elenco*"}, QDir::Files), QStringList());
        // The wait cursor is gone after the failure.
        QVERIFY(!QApplication::overrideCursor());
    }
};

// Runs the slots with init and cleanup around each test, and once per data row for the _data
// tests.
QTEST_MAIN(TestMembersExport)
#include "tst_membersexport.moc"
