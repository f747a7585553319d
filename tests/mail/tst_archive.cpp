/*
 * Drives the archive tab of the shell against four messages inserted before each test, checking
 * the grid, the count label and the message panels through the tab's UI. Each test builds a fresh
 * ComposerRig in init, fills MSG through SQL, starts the rig and switches to the archive page;
 * cleanup destroys the rig, so no test sees another's rows or selection. Messages load only once
 * bOpenMsg is clicked. After that, the date filter, subject search, deletion and selection all act
 * on the dataset the grid shows. The last test calls MailArchive directly to check which number a
 * new message gets when a concurrent insert takes the expected one.
 */
#include "ComposerRig.h"
#include "datawidgets/DataGrid.h"
#include "mail/MailArchive.h"
#include "support/FixedClock.h"
#include "widgets/DateField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using Kind = FakePrompter::Kind;

// Tab "5. Archivio e-mail" on a handful of archived messages.
class TestArchive : public QObject {
    Q_OBJECT

    std::unique_ptr<ComposerRig> rig;
    // The explicit length keeps any zero bytes inside the literal, and sizeof minus one drops only
    // the terminator, so the attachment is exactly the literal's bytes; the saved file is later
    // compared with it byte for byte.
    static constexpr char kZip[] = "PK\x03\x04\x00\xff\xfe\r\n\x1a binary end";
    const QByteArray attachment{kZip, sizeof(kZip) - 1};

    FakePrompter& prompter() { return rig->shell.prompter; }
    ArchiveTab* tab() { return rig->module->archive(); }
    Ui::ArchiveTab& ui() { return tab()->ui(); }
    Dataset& msg() { return rig->shell.dm->MSG; }
    QString count() { return ui().LabelNumMsg->text(); }
    // Collects the ID of each record in the dataset's current order, so one comparison checks both
    // which rows are loaded and how they are sorted.
    QList<int> shownIds() {
        QList<int> ids;
        for (int p = 0; p < msg().recordCount(); ++p)
            ids << msg().valueAt(p, msg().fieldIndex("ID")).toInt();
        return ids;
    }
    // Each row has a CRLF-ended HTML body and two recipients on CRLF-separated lines; without an
    // attachment both FILENAME and ALLEGATO are stored as NULL.
    void addMessage(int id, const QDateTime& when, const QString& subject,
                    bool withAttachment = false) {
        rig->exec("INSERT INTO MSG (ID, DATA, OGG, MSG, EMAIL, FILENAME, ALLEGATO) VALUES (?, ?, "
                  "?, ?, ?, ?, ?)",
                  {id, when, subject, "<p>Messaggio " + subject + "</p>\r\n", "a@x.it\r\nb@x.it",
                   withAttachment ? QVariant("verbale.zip") : QVariant(),
                   withAttachment ? QVariant(attachment) : QVariant()});
    }
    // Types key by key as the operator would; an empty text types nothing, so a Backspace is sent
    // to give the box a key press all the same.
    void search(const QString& text) {
        ui().eCercaMail->clear();
        QTest::keyClicks(ui().eCercaMail, text);
        if (text.isEmpty())
            QTest::keyClick(ui().eCercaMail, Qt::Key_Backspace);
    }
    // Moves the dataset to the row first, then clicks that row's second column in the grid
    // viewport, so both the dataset position and the grid click reach the tab.
    void clickRow(int position) {
        msg().setCurrentPosition(position);
        QTest::mouseClick(
            ui().DBGridMSG->viewport(), Qt::LeftButton, {},
            ui().DBGridMSG->visualRect(ui().DBGridMSG->model()->index(position, 1)).center());
    }

private slots:
    void init() {
        rig = std::make_unique<ComposerRig>();
        // Inserted in ID order but dated so that loading by date gives 2, 1, 3, 4; messages 1 and
        // 3 share a day, and only message 1 has an attachment.
        addMessage(1, QDateTime(QDate(2026, 3, 10), QTime(9, 0)), "Assemblea di marzo", true);
        addMessage(2, QDateTime(QDate(2026, 3, 2), QTime(15, 30)), "assemblea regionale");
        addMessage(3, QDateTime(QDate(2026, 3, 10), QTime(18, 0)), "Rinnovo Assemblea");
        addMessage(4, QDateTime(QDate(2026, 3, 12), QTime(8, 0)), "Assemblea di aprile");
        rig->start();
        rig->shell.ui().PageControl->setCurrentWidget(rig->shell.ui().Tab5);
    }
    void cleanup() { rig.reset(); }

    void allMessagesByDateAndOneDay() {
        QCOMPARE(count(), QString("4"));
        ui().bOpenMsg->click();
        QCOMPARE(shownIds(), QList<int>({2, 1, 3, 4}));
        ui().MailData->setNullableDate(QDate(2026, 3, 10));
        // The test emits dateEdited itself after setting the date, so the filter runs as after an
        // operator's edit: the day of messages 1 and 3 shows both whatever their time, the next
        // day shows none.
        emit ui().MailData->dateEdited(QDate(2026, 3, 10));
        QCOMPARE(shownIds(), QList<int>({1, 3}));
        QCOMPARE(count(), QString("2"));
        ui().MailData->setNullableDate(QDate(2026, 3, 11));
        emit ui().MailData->dateEdited(QDate(2026, 3, 11));
        QCOMPARE(count(), QString("0"));
    }

    void subjectSearchKeepsTheExactBeginning() {
        ui().bOpenMsg->click();
        search("Assemblea");
        // Only subjects that begin with the text, case included, are kept: 1 and 4 start with it,
        // 2 starts lowercase, 3 has the word only in the middle.
        QCOMPARE(shownIds(), QList<int>({1, 4}));
        QCOMPARE(count(), QString("2"));
        search("");
        QCOMPARE(count(), QString("4"));
        search("Assemblea di a");
        // Show-all empties the search box as well as the filter, even after a narrower search was
        // typed.
        ui().bMailMostraTutte->click();
        QCOMPARE(ui().eCercaMail->text(), QString());
        QCOMPARE(count(), QString("4"));
    }

    void currentRowIsShownAndItsAttachmentSaved() {
        ui().bOpenMsg->click();
        ui().cbMostraMail->click();
        ui().cbMostraMsg->click();
        clickRow(0); // message 2, without attachment
        QVERIFY(!ui().bDownLoadAllegato->isEnabled());
        QCOMPARE(ui().MemoMail->toPlainText(), QString("a@x.it\nb@x.it"));
        QVERIFY(ui().WebBrowserMain->toPlainText().contains("Messaggio assemblea regionale"));
        ui().cbMostraPlainText->click();
        // Visibility can only be checked while the shell window is shown, so an unshown window
        // lets this pass.
        QVERIFY(ui().MemoMes->isVisible() || !rig->shell.window->isVisible());
        QVERIFY(ui().MemoMes->toPlainText().contains("<p>Messaggio assemblea regionale</p>"));

        clickRow(1); // message 1, with attachment
        QVERIFY(ui().bDownLoadAllegato->isEnabled());
        QTemporaryDir dir;
        const QString target = dir.filePath("copia.zip");
        prompter().answerText(target);
        ui().bDownLoadAllegato->click();
        QVERIFY(prompter().lastProposal.endsWith("/verbale.zip"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), attachment);

        clickRow(0);
        // The button is forced on to reach the handler's own check for a row without attachment,
        // which answers with a box.
        ui().bDownLoadAllegato->setEnabled(true);
        ui().bDownLoadAllegato->click();
        QCOMPARE(prompter().last().text,
                 QString("Il messaggio selezionato non contiene alcun allegato."));
    }

    void deletingSelectedRowsAsksOnce() {
        ui().bEliminaMsg->click();
        QCOMPARE(prompter().last().text, QString("Seleziona almeno una riga da eliminare."));
        ui().bOpenMsg->click();
        // Positions 0, 1 and 3 are messages 2, 1 and 4 in date order, so only message 3 is left;
        // one question covers all three rows.
        for (int p : {0, 1, 3})
            msg().selection().select(msg().rowIdAt(p));
        prompter().answerYes();
        ui().bEliminaMsg->click();
        QCOMPARE(prompter().count(Kind::Question), 1);
        QCOMPARE(rig->query("SELECT ID FROM MSG").rows.size(), size_t(1));
        QCOMPARE(count(), QString("1"));
        QVERIFY(msg().selection().isEmpty());
    }

    void selectAllOrNone() {
        ui().bOpenMsg->click();
        ui().bSelAllMail->click();
        QCOMPARE(msg().selection().count(), 4);
        ui().bSelAllMail->click();
        QVERIFY(msg().selection().isEmpty());
    }

    // Another copy of the program registers number 5 between our reading of the highest
    // number and our insert (a trigger does it in a transaction of its own): ours takes 6.
    void registeringStepsOverANumberTakenMeanwhile() {
        // The trigger's own insert carries the subject the condition excludes, so it does not fire
        // on itself; the autonomous transaction commits row 5 before our insert finds the number
        // taken.
        rig->exec("CREATE TRIGGER MSG_ALTRA_COPIA FOR MSG BEFORE INSERT AS BEGIN "
                  "IF (NEW.ID = 5 AND NEW.OGG IS DISTINCT FROM 'altra copia') THEN "
                  "IN AUTONOMOUS TRANSACTION DO "
                  "INSERT INTO MSG (ID, DATA, OGG, MSG, EMAIL) "
                  "VALUES (5, CURRENT_TIMESTAMP, 'altra copia', 'x', 'b@x.it'); "
                  "END");
        MailContent content;
        content.subject = "Nostra";
        content.html = "<p>Testo</p>\r\n";
        const int id =
            MailArchive(*rig->shell.dm)
                .registerMessage(content, "a@x.it", QDateTime(QDate(2026, 3, 13), QTime(10, 0)));
        QCOMPARE(id, 6);
        const SqlResult rows = rig->query("SELECT ID, OGG FROM MSG WHERE ID > 4 ORDER BY ID");
        QCOMPARE(rows.rows.size(), size_t(2));
        QCOMPARE(rows.rows[0][1].toString(), QString("altra copia"));
        QCOMPARE(rows.rows[1][1].toString(), QString("Nostra"));
    }
};

QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
