#include "AdminShell.h"
#include "importexport/ExportModule.h"

#include <QTest>
#include <QToolButton>

namespace {

const QString kMailItem = "E-MAIL visualizzati in tabella";
const QString kContactsItem = "CONTATTI visualizzati in tabella";

QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

// The "Esporta..." button of the members tab in the real main window.
class TestMembersExport : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellRig> rig;
    QToolButton* button = nullptr;

    void addMember(int id, const QVariantMap& values) {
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
        rig->prompter.answerText(item);
        rig->prompter.answerText(path);
        button->click();
        QFile f(written.isEmpty() ? path : written);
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
        isc.setFilter([](const Dataset& d, RowId row) {
            return d.rowValue(row, d.fieldIndex("ID")).toInt() < 4;
        });
        isc.setFiltered(true);

        const QString path = rig->dir.filePath("indirizzi"); // the extension is added
        QCOMPARE(exportTo(kMailItem, path, path + ".csv"),
                 QByteArray("alfa@esempio.it\r\n\r\n g\xE0mma@esempio.it\r\n"));
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::SaveFile);
        QCOMPARE(rig->prompter.last().caption,
                 "Esportazione indirizzi e-mail in CSV (file delimitati da separatore di elenco).");
    }

    void contactsFollowTheAddressBookLayout() {
        addMember(1, {{"COGN", " Rossi "},
                      {"NOME", " Mario "},
                      {"EMAIL", " m@r.it "},
                      {"CELL", " 3331234567 "}});
        addMember(2, {{"COGN", "Senza, Cellulare"}, {"CELL", ""}});
        addMember(3, {{"COGN", "Zeta"}, {"NOME", "Ugo"}});
        rig->dm->openBase(rig->dm->ISC);

        const QByteArray bytes = exportTo(kContactsItem, rig->dir.filePath("contatti.csv"));
        QCOMPARE(bytes.left(2), QByteArray("F\0", 2)); // no byte-order mark
        const QString header =
            "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,"
            "Phonetic Last Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,"
            "Organization Title,Organization Department,Birthday,Notes,Photo,Labels,"
            "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 \u2013 Value\r";
        const QString fourteenCommas(14, ',');
        QCOMPARE(bytes, utf16(header + "Mario,,Rossi" + fourteenCommas +
                              "* myContacts,*,m@r.it,Cellulare,+393331234567\r"
                              ",,Senza, Cellulare" +
                              fourteenCommas +
                              "* myContacts,*,,Cellulare,+39\r"
                              "Ugo,,Zeta" +
                              fourteenCommas + "* myContacts,*,,Cellulare,\r"));
        QCOMPARE(rig->prompter.last().caption,
                 "Esportazione dei contatti in CSV (file delimitati da separatore di elenco).");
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
        QCOMPARE(exportTo(item, path), QByteArray("da non toccare"));
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QCOMPARE(rig->prompter.last().caption,
                 "Zelva: esportazione in CSV (file delimitati da separatore di elenco)");
        QCOMPARE(rig->prompter.last().text, "Esportazione annullata: il nome del file che hai "
                                            "scelto è già utilizzato da un altro file.");
    }

    void aFileThatCannotBeWrittenIsReported() {
        const QString path = rig->dir.filePath("manca/indirizzi.csv");
        QCOMPARE(exportTo(kMailItem, path), QByteArray("(nessun file)"));
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QVERIFY(rig->prompter.last().text.contains("indirizzi.csv"));
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestMembersExport)
#include "tst_membersexport.moc"
