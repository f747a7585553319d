/*
 * Drives the voter and access-log sub-tabs of the polls module through a PollsRig. Each test fills
 * the rig's tables, starts it, shows a sub-tab and then works buttons and labels found by object
 * name. Dialog answers are queued on the shell's fake prompter before the click that asks, and its
 * last message is checked afterwards. Results are read from the shown datasets and also straight
 * from the database by SQL, so screen and stored rows must agree.
 */
#include "PollsRig.h"
#include "datawidgets/DataGrid.h"

#include <QLabel>
#include <QToolButton>

// Sub-tabs 5 and 6 of the polls: the portal's voter and archive logs, for one poll or all,
// counted, and the deletion of the selected rows.
class TestPollLogs : public QObject {
    Q_OBJECT

    static void fill(PollsRig& rig) {
        // Voter 30 is enrolled in both polls, so the four POLLUSER rows hold three distinct
        // voters. Among the accesses, only ID 3 gets 2 as its second argument.
        rig.addPoll(1, "Alfa");
        rig.addPoll(2, "Beta");
        rig.addVoter(31, 2, "Verdi", "Luca");
        rig.addVoter(30, 1, "Rossi", "Anna");
        rig.addVoter(32, 1, "Bianchi", "Carla");
        rig.addVoter(30, 2, "Rossi", "Anna");
        for (int id : {1, 2, 3})
            rig.addAccess(id, id == 3 ? 2 : 1, QString("Iscritto %1").arg(id));
    }
    // The values of one column of a dataset, in the order shown.
    static QStringList column(const Dataset& ds, const char* name) {
        // Reads rows by position and looks the field up by name on each row, so the list follows
        // the dataset's current sort.
        QStringList values;
        for (int p = 0; p < ds.recordCount(); ++p)
            values << ds.valueAt(p, ds.fieldIndex(name)).toString();
        return values;
    }
    static QString pairAt(const Dataset& ds, int p) {
        // Builds the same voter:poll text as the SQL ID_USER || ':' || ID_POLL below, so screen
        // rows and stored rows can be compared.
        return ds.valueAt(p, ds.fieldIndex("ID_USER")).toString() + ':' +
               ds.valueAt(p, ds.fieldIndex("ID_POLL")).toString();
    }
    static void select(Dataset& ds, const char* key, const QVariantList& values) {
        // Clearing first means only rows whose key value is in the list end up selected; each
        // value is compared as a QVariant with the field's value.
        ds.selection().clear();
        for (int p = 0; p < ds.recordCount(); ++p) {
            if (values.contains(ds.valueAt(p, ds.fieldIndex(key))))
                ds.selection().select(ds.rowIdAt(p));
        }
    }

private slots:
    // Sets the Italian default locale once for the whole class, before any rig is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void votersOfAPollOrOfAll() {
        PollsRig rig;
        fill(rig);
        rig.start();
        rig.showSubTab(4);
        QCOMPARE(rig.find<QLabel>("LabelNumPollUser")->text(), QStringLiteral("4"));
        rig.shell.prompter.answerText("TUTTI");
        rig.find<QToolButton>("cbSelPollByTitle5")->click();
        // Grouped by poll, then by surname and first name.
        const Dataset& voters = rig.dm().POLLUSER;
        // With TUTTI, poll 1 comes first with Bianchi before Rossi, then poll 2 with Rossi before
        // Verdi.
        QCOMPARE(column(voters, "ID_POLL"), (QStringList{"1", "1", "2", "2"}));
        QCOMPARE(column(voters, "COGN"), (QStringList{"Bianchi", "Rossi", "Rossi", "Verdi"}));
        rig.shell.prompter.answerText("Beta");
        rig.find<QToolButton>("cbSelPollByTitle5")->click();
        // The menu offers TUTTI and then the poll titles. Choosing Beta leaves its two rows,
        // counts 2 and makes poll 2 the current POLL record.
        QCOMPARE(rig.shell.prompter.lastMenuEntries, (QStringList{"TUTTI", "Alfa", "Beta"}));
        QCOMPARE(column(voters, "COGN"), (QStringList{"Rossi", "Verdi"}));
        QCOMPARE(rig.find<QLabel>("LabelNumPollUser")->text(), QStringLiteral("2"));
        QCOMPARE(rig.dm().POLL.value("ID").toInt(), 2);
    }

    // Voter 30 voted in both polls: a row selected in one poll leaves his row of the other.
    void deletingVotersRemovesOnlyTheSelectedPollRows_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("selected"); // voter:poll
        QTest::addColumn<QStringList>("left");
        // Beta lists 30:2 and 31:2, and deleting 30:2 keeps voter 30's poll-1 row. With all polls
        // shown, deleting 30:1 and 31:2 leaves 30:2 and 32:1, in the text order of the SQL below.
        QTest::newRow("one poll shown")
            << "Beta" << QStringList{"30:2"} << QStringList{"30:1", "31:2", "32:1"};
        QTest::newRow("all polls shown")
            << "TUTTI" << QStringList{"30:1", "31:2"} << QStringList{"30:2", "32:1"};
    }
    void deletingVotersRemovesOnlyTheSelectedPollRows() {
        QFETCH(QString, shown);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, left);
        PollsRig rig;
        fill(rig);
        rig.addVote(30, 1, 11);
        rig.start();
        rig.showSubTab(4);
        FakePrompter& prompter = rig.shell.prompter;
        auto* erase = rig.find<QToolButton>("bCancellaVotantiSel");
        erase->click();
        QCOMPARE(prompter.last().text, QStringLiteral("Seleziona almeno un votante"));
        prompter.answerText(shown);
        rig.find<QToolButton>("cbSelPollByTitle5")->click();
        Dataset& voters = rig.dm().POLLUSER;
        // Reselects by voter:poll pair and checks the count, which fails if a pair is not among
        // the rows currently shown.
        const auto selectPairs = [&] {
            voters.selection().clear();
            for (int p = 0; p < voters.recordCount(); ++p) {
                if (selected.contains(pairAt(voters, p)))
                    voters.selection().select(voters.rowIdAt(p));
            }
            QCOMPARE(voters.selection().ids().size(), size_t(selected.size()));
        };
        selectPairs();
        // After a refused confirmation, all four rows stay stored.
        prompter.answerNo();
        erase->click();
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLUSER"), 4);
        // The selection is built again so that the confirmed delete starts from the same rows.
        selectPairs();
        prompter.answerYes();
        erase->click();
        QCOMPARE(prompter.last().text,
                 QStringLiteral("Sicuro di voler cancellare gli iscritti selezionati che hanno "
                                "votato"));
        QStringList stored;
        for (const QVariant& pair :
             rig.column("SELECT ID_USER || ':' || ID_POLL FROM POLLUSER ORDER BY 1"))
            stored << pair.toString();
        QCOMPARE(stored, left);
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLVOTI"), 1); // the votes stay
        // With TUTTI the label counts every row left; with Beta only 31:2 is still listed.
        const int listed = shown == "TUTTI" ? int(left.size()) : 1;
        QCOMPARE(rig.find<QLabel>("LabelNumPollUser")->text(), QString::number(listed));
        QVERIFY(voters.selection().isEmpty());
    }

    void deletingAccessesRemovesExactlyTheSelectedOnes() {
        PollsRig rig;
        fill(rig);
        rig.start();
        rig.showSubTab(5);
        QCOMPARE(rig.find<QLabel>("LabelNumPollLog")->text(), QStringLiteral("3"));
        Dataset& accesses = rig.dm().POLLLOG;
        // After selecting accesses 1 and 3, only access 2 must remain, both on screen and in the
        // table.
        select(accesses, "ID_LOG", {1, 3});
        rig.shell.prompter.answerYes();
        rig.find<QToolButton>("bCancellaLogSel")->click();
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("Sicuro di voler cancellare i log selezionati?"));
        QCOMPARE(column(accesses, "ID_LOG"), QStringList{"2"});
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLLOG"), 1);
        QCOMPARE(rig.find<QLabel>("LabelNumPollLog")->text(), QStringLiteral("1"));
    }

    void emptyLogsCountZero() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.start();
        rig.showSubTab(4);
        QCOMPARE(rig.find<QLabel>("LabelNumPollUser")->text(), QStringLiteral("0"));
        rig.showSubTab(5);
        QCOMPARE(rig.find<QLabel>("LabelNumPollLog")->text(), QStringLiteral("0"));
        // With no rows, the delete click warns instead of asking for confirmation.
        rig.find<QToolButton>("bCancellaLogSel")->click();
        QCOMPARE(rig.shell.prompter.last().text, QStringLiteral("Seleziona almeno un iscritto"));
    }

    void passwordsAreMasked() {
        PollsRig rig;
        fill(rig);
        rig.start();
        rig.showSubTab(4);
        auto* grid = rig.find<DataGrid>("DBGridPOLLUSER");
        const int psw = 4;
        QCOMPARE(grid->model()->headerData(psw, Qt::Horizontal).toString(),
                 QStringLiteral("Password"));
        // The first row's password cell must not show the text segreta and must not be blank.
        const QString shown = grid->model()->index(0, psw).data().toString();
        QVERIFY(!shown.contains("segreta"));
        QVERIFY(!shown.isEmpty());
    }
};

QTEST_MAIN(TestPollLogs)
#include "tst_poll_logs.moc"
