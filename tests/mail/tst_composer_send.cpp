/*
 * Runs both send modes of the composer against the SMTP test server, whose replies are steered
 * through SmtpControl to imitate providers, and reads what the server stored through MailDrop.
 * Tests check what reached the server, the single archive row, the sent and refused lists, the
 * report file in Windows-1252, the send journal and the error boxes. Each test builds a rig with
 * numbered members, points the account at the server and clicks a send button; whenSent injects a
 * fault once a given number of messages has gone, so interruptions happen between messages. The
 * resume tests then check that a second run reaches only the recipients the first one missed.
 */
#include "ComposerRig.h"
#include "MailDrop.h"
#include "PrivateSmtpServer.h"
#include "SmtpControl.h"
#include "common/Windows1252.h"
#include "mail/SendJournal.h"

#include <QProgressBar>
#include <QTabWidget>

using Kind = FakePrompter::Kind;

// Both sends of the composer against the real SMTP test server, steered to answer as
// providers do: what reaches the server, the archive row, the lists, the report, the
// journal, and the one box at the end of a send.
class TestComposerSend : public QObject {
    Q_OBJECT

    std::optional<TestServers::Smtp> smtp;
    // Built in init from the server's control endpoint; cleanup destroys the rig before the
    // control.
    std::unique_ptr<SmtpControl> control;
    std::unique_ptr<ComposerRig> rig;
    FakePrompter& prompter() { return rig->shell.prompter; }

    static QList<int> range(int from, int to) {
        QList<int> ids;
        for (int i = from; i <= to; ++i)
            ids << i;
        return ids;
    }
    static QStringList addresses(const QList<int>& ids) {
        QStringList out;
        for (const int i : ids)
            out << ComposerRig::address(i);
        return out;
    }
    // Members 1..count; those in refused get an address the server turns down.
    void startWithMembers(int count, const QList<int>& refused = {}) {
        for (int i = 1; i <= count; ++i) {
            // A refused member keeps its number in a rifiutato address, so the member's line in
            // the report can still be found.
            const QString address = refused.contains(i) ? QString("rifiutato%1@example.org").arg(i)
                                                        : ComposerRig::address(i);
            // Surnames carry the number zero-padded to four digits, so member 7 becomes
            // COGNOME0007 and report lines sort and match by number.
            rig->addMember(i, QString("COGNOME%1").arg(i, 4, 10, QChar('0')), "NOME", address);
        }
        rig->start();
        rig->useServer(*smtp);
    }
    // Keeps only the error boxes, as questions and warnings are counted separately by the tests.
    QStringList errors() {
        QStringList texts;
        for (const FakePrompter::Call& c : prompter().calls()) {
            if (c.kind == Kind::Error)
                texts << c.text;
        }
        return texts;
    }
    // Reads the most recent report, decoded from Windows-1252; an empty string means no report or
    // an unreadable file.
    QString reportText() {
        const QStringList reports = rig->reports();
        if (reports.isEmpty())
            return {};
        QFile f(rig->reportFolder() + "/" + reports.last());
        return f.open(QIODevice::ReadOnly) ? decodeWindows1252(f.readAll()) : QString();
    }
    // Unfinished sends leave a file with this suffix in the report folder, so an empty list means
    // no journal is left.
    QStringList journals() {
        return QDir(rig->reportFolder()).entryList({"*_stato-invio.txt"}, QDir::Files);
    }
    // Runs action once the sent list of mail reaches count lines, in the middle of the send.
    void whenSent(MailComposer* mail, int count, std::function<void()> action) {
        // The flag is shared by each copy of the lambda, so the action runs once even though the
        // sent list changes again later.
        auto done = std::make_shared<bool>(false);
        connect(mail->ui().MemoInviate, &QPlainTextEdit::textChanged, mail, [=] {
            // Fires only when the list has exactly count lines, so the action lands between
            // message count and the next one.
            if (*done || ComposerRig::lines(mail->ui().MemoInviate).size() != count)
                return;
            *done = true;
            action();
        });
    }
    // Counts distinct SMTP connections among the stored messages, as each has the connection it
    // came through.
    static QSet<int> connectionsOf(const QList<MailDrop::Message>& messages) {
        QSet<int> out;
        for (const MailDrop::Message& m : messages)
            out.insert(m.connection);
        return out;
    }

private slots:
    // The Italian locale gives the decimal comma in the sizes of the size-limit message.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init() {
        // Fills smtp from the test server set up for SMTP; control and rig are built only after
        // it.
        ZELVANO_REQUIRE_SERVER_INTO(smtp, smtp, "SMTP");
        control = std::make_unique<SmtpControl>(smtp->control);
        rig = std::make_unique<ComposerRig>();
    }
    void cleanup() {
        rig.reset();
        control.reset();
    }

    void quickSendIsOneMessageInBlindCopy_data() {
        QTest::addColumn<QList<int>>("refused");
        QTest::newRow("all accepted") << QList<int>();
        QTest::newRow("one refused") << QList<int>{7};
    }
    void quickSendIsOneMessageInBlindCopy() {
        QFETCH(QList<int>, refused);
        // With 200 members, a refused member 7 leaves 199 recipients in the single message.
        startWithMembers(200, refused);
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail =
            rig->compose(range(1, 200), "Novità sul contratto", "<p>Cari colleghi,</p>");
        prompter().answerYes();
        mail->ui().bInvia->click();
        QCOMPARE(prompter().calls().first().text,
                 QString("Inviare l'e-mail ai 200 iscritti selezionati?"));

        const int delivered = 200 - int(refused.size());
        const QList<MailDrop::Message> stored = drop.newMessages();
        QCOMPARE(stored.size(), 1);
        // The refused address drops out of the envelope while the others still get the one
        // message.
        QCOMPARE(stored[0].recipients.size(), delivered);
        // Recipients travel only in the envelope: the To header holds the undisclosed-recipients
        // group, and no Cc or Bcc header is written.
        QCOMPARE(headerOf(stored[0].raw, "To"), QByteArray("undisclosed-recipients:;"));
        for (const QByteArray name : {"Cc", "Bcc"})
            QVERIFY(headerOf(stored[0].raw, name).isNull());
        // The body reaches the server with a CRLF appended after the HTML.
        QCOMPARE(partsOf(stored[0].raw).html, QString("<p>Cari colleghi,</p>\r\n"));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate).size(), delivered);
        QCOMPARE(ComposerRig::lines(mail->ui().MemoNonInviate).size(), refused.size());
        QCOMPARE(mail->ui().LabelResoconto->text(), QString::number(delivered));
        QCOMPARE(errors().size(), refused.size());
        if (!refused.isEmpty()) {
            // The refusal is reported in one error box owned by the composer, quoting the address
            // and the server's 550.
            QVERIFY(errors().first().startsWith("Errore d invio: \nIl server ha rifiutato 1 "
                                                "destinatari:\nrifiutato7@example.org: 550"));
            QCOMPARE(prompter().last().owner, static_cast<QWidget*>(mail));
        }

        QCOMPARE(rig->archiveRows(), 1);
        const SqlResult row = rig->query("SELECT OGG, EMAIL, FILENAME, ALLEGATO FROM MSG");
        QCOMPARE(row.rows[0][0].toString(), QString("Novità sul contratto"));
        // The archive row lists all 200 selected addresses, the refused one included, on
        // CRLF-separated lines, and has no attachment.
        QCOMPARE(row.rows[0][1].toString().split("\r\n").size(), 200);
        QVERIFY(row.rows[0][2].isNull() && row.rows[0][3].isNull());

        QCOMPARE(rig->reports().size(), 1);
        QVERIFY(rig->reports()[0].endsWith(QString("_email=%1.txt").arg(delivered)));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_email=")
                    .match(rig->reports()[0])
                    .hasMatch());
        const QStringList report = reportText().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(report[1], QString("Oggetto: 'Novità sul contratto'"));
        // Three header lines, for title, subject and dashes, then one line per recipient: 203
        // lines whatever was refused.
        QCOMPARE(report.size(), 3 + 200);
        QCOMPARE(report.filter("=NON INVIATA").size(), refused.size());
        QCOMPARE(mail->ui().LabelInvio->text(),
                 QString("Invio terminato, vedi dettagli nel resoconto."));

        // The archive tab shows the message just registered.
        rig->shell.ui().PageControl->setCurrentWidget(rig->shell.ui().Tab5);
        // The count label reads the new row, so the archive tab reloads after the send.
        QCOMPARE(rig->module->archive()->ui().LabelNumMsg->text(), QString("1"));
    }

    // A refused recipient is listed and the send goes on: one box at the end names them all.
    void oneByOneSendsAMessageToEach_data() {
        QTest::addColumn<QList<int>>("refused");
        QTest::newRow("all accepted") << QList<int>();
        QTest::newRow("two refused") << QList<int>{2, 4};
    }
    void oneByOneSendsAMessageToEach() {
        QFETCH(QList<int>, refused);
        startWithMembers(5, refused);
        QTemporaryDir files;
        // The bytes include zero bytes, CR LF and a line holding only a dot; the attachment check
        // below compares them unchanged.
        const char pdf[] = "%PDF-1.4\n\x00\x01\x02\xff\xfe\r\n.\r\nfine";
        const QByteArray attachmentBytes(pdf, sizeof(pdf) - 1);
        const QString attachment = files.filePath("circolare n° 5.pdf");
        QFile f(attachment);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(attachmentBytes) == attachmentBytes.size());
        f.close();
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail =
            rig->compose(range(1, 5), "L’assemblea", "<p>Dell’ordine del giorno</p>");
        mail->ui().LabelAllegato->setText(attachment);
        prompter().answerYes();
        mail->ui().bInviaLento->click();

        const int delivered = 5 - int(refused.size());
        const QList<MailDrop::Message> stored = drop.newMessages();
        QCOMPARE(stored.size(), delivered);
        QStringList reached;
        for (const MailDrop::Message& m : stored) {
            QCOMPARE(m.recipients.size(), 1);
            reached << m.recipients;
            // The typographic apostrophe is replaced by a plain one in the body, the Subject
            // header, the subject field and the archive row alike.
            QCOMPARE(partsOf(m.raw).html, QString("<p>Dell'ordine del giorno</p>\r\n"));
            QCOMPARE(partsOf(m.raw).attachment, attachmentBytes);
            QCOMPARE(headerOf(m.raw, "Subject"), QByteArray("L'assemblea"));
        }
        // One login for the whole run; a refusal closes the connection, the next message
        // opens another.
        QCOMPARE(connectionsOf(stored).size(), 1 + int(refused.size()));
        // No address appears twice among the stored messages.
        QCOMPARE(reached.size(), QSet<QString>(reached.cbegin(), reached.cend()).size());
        QCOMPARE(mail->ui().eOggetto->text(), QString("L'assemblea"));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate), reached);
        QCOMPARE(errors().size(), refused.isEmpty() ? 0 : 1);
        if (!refused.isEmpty()) {
            QCOMPARE(ComposerRig::lines(mail->ui().MemoNonInviate),
                     QStringList({"rifiutato2@example.org", "rifiutato4@example.org"}));
            QVERIFY2(errors().first().startsWith("Errore d invio: \nIl server ha rifiutato 2 "
                                                 "destinatari:\nrifiutato2@example.org: 550"),
                     qPrintable(errors().first()));
            QVERIFY(errors().first().contains("\nrifiutato4@example.org: 550"));
            QVERIFY(
                reportText().contains("COGNOME0004 NOME=rifiutato4@example.org=NON INVIATA\r\n"));
        }
        // The progress bar counts every recipient tried, refused ones included, so it ends at 5 of
        // 5.
        QCOMPARE(mail->ui().ProgressInvio->maximum(), 5);
        QCOMPARE(mail->ui().ProgressInvio->value(), 5);

        const SqlResult row = rig->query("SELECT OGG, MSG, FILENAME, ALLEGATO FROM MSG");
        QCOMPARE(row.rows.size(), size_t(1));
        QCOMPARE(row.rows[0][0].toString(), QString("L'assemblea"));
        QCOMPARE(row.rows[0][1].toString(), QString("<p>Dell'ordine del giorno</p>\r\n"));
        // The archive keeps the attachment's file name without its folder, and its bytes
        // unchanged.
        QCOMPARE(row.rows[0][2].toString(), QString("circolare n° 5.pdf"));
        QCOMPARE(row.rows[0][3].toByteArray(), attachmentBytes);
        QVERIFY(journals().isEmpty());
        QVERIFY(!mail->ui().bRiprendiInvio->isEnabled());
    }

    // The send breaks off after two messages (the server goes away, or the operator closes
    // the window) and is resumed, in the same window or in a new one as after a crash:
    // nobody gets the message twice.
    void interruptedSendIsResumed_data() {
        QTest::addColumn<bool>("closeWindow");
        QTest::addColumn<bool>("reopen");
        QTest::newRow("server gone, same window") << false << false;
        QTest::newRow("server gone, window opened again") << false << true;
        QTest::newRow("window closed during the send") << true << true;
    }
    void interruptedSendIsResumed() {
        QFETCH(bool, closeWindow);
        QFETCH(bool, reopen);
        // A private server is started for this test so that it can be killed and started again
        // without touching the shared one.
        PrivateSmtpServer server(smtp->user, smtp->password);
        QVERIFY(server.start());
        startWithMembers(5);
        rig->useServer("127.0.0.1", server.port(), smtp->user, smtp->password, server.caFile());
        const MailDrop drop(server.mailDir());
        QPointer<MailComposer> mail = rig->compose(range(1, 5), "Sciopero", "<p>Adesione</p>");
        // Closing the window during the send asks whether to interrupt, which the second queued
        // Yes answers.
        whenSent(mail, 2, [&] { closeWindow ? (void)mail->close() : server.kill(); });
        prompter().answerYes();
        if (closeWindow)
            prompter().answerYes(); // "Interrompere l'invio in corso?"
        mail->ui().bInviaLento->click();
        // Only members 1 and 2 were reached before the break.
        QCOMPARE(drop.recipients(), addresses({1, 2}));
        QCOMPARE(errors().size(), closeWindow ? 0 : 1);
        if (!closeWindow) {
            QVERIFY2(errors().first().contains("non accetta la connessione"),
                     qPrintable(errors().first()));
            // Only a failing server gives an error box, which counts the three members not yet
            // reached; closing the window shows none.
            QVERIFY(errors().first().contains("3 iscritti non sono ancora stati raggiunti"));
        }
        QVERIFY(reportText().contains("=" + ComposerRig::address(2)));
        // The message is registered once at the start, so the break leaves exactly one archive
        // row.
        QCOMPARE(rig->archiveRows(), 1);
        if (closeWindow)
            QTRY_VERIFY(mail.isNull());
        else
            QVERIFY(mail->ui().bRiprendiInvio->isEnabled());

        if (!closeWindow)
            QVERIFY(server.start());
        if (reopen) {
            if (mail)
                mail->close();
            prompter().answerYes();
            rig->select({1});
            // A new composer finds the journal and, on Yes, loads the broken send, as after a
            // crash.
            mail = rig->openComposer();
            QCOMPARE(mail->ui().eOggetto->text(), QString("Sciopero"));
        }
        prompter().answerYes();
        mail->ui().bRiprendiInvio->click();
        QCOMPARE(prompter().last().kind, Kind::Question);
        QVERIFY(prompter().last().text.contains("ai 3 iscritti non ancora raggiunti"));
        // The resumed run sends only to 3, 4 and 5, so each member is reached exactly once.
        QCOMPARE(drop.recipients(), addresses(range(1, 5)));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate), addresses(range(1, 5)));
        // Resuming reuses the archived row instead of registering a second one.
        QCOMPARE(rig->archiveRows(), 1);
        QVERIFY(!mail->ui().bRiprendiInvio->isEnabled());
        QVERIFY(journals().isEmpty());
        // The final report counts all five, those of the first run included.
        QVERIFY(rig->reports().last().endsWith("_email=5.txt"));
    }

    // Only a 5xx to RCPT fails a recipient. A refusal of the sender or of the message, or any
    // 4xx, stops the send with one message: the recipient stays untried, the journal stays,
    // and "Riprendi invio" reaches the rest once the server takes mail again.
    void serverRefusalStopsTheSendForLater_data() {
        QTest::addColumn<QJsonObject>("steering");
        QTest::addColumn<QString>("said");
        QTest::newRow("sender refused")
            << QJsonObject{{"mail_from_reply", "553 5.7.1 sender not owned by user"}}
            << "Invio interrotto: il server ha rifiutato il mittente (553 5.7.1 sender not "
               "owned by user).";
        QTest::newRow("quota reached at MAIL FROM")
            << QJsonObject{{"mail_from_reply", "452 4.3.1 daily quota exceeded"}}
            << "Invio interrotto: il server ha rifiutato l'invio per ora, con un errore "
               "temporaneo (452 4.3.1 daily quota exceeded).";
        QTest::newRow("recipient deferred")
            << QJsonObject{{"rcpt_replies",
                            QJsonObject{{"socio3@example.org", "450 4.2.1 mailbox busy"}}}}
            << "(450 4.2.1 mailbox busy)";
        QTest::newRow("over the server's size")
            << QJsonObject{{"mail_from_reply", "552 5.3.4 message size exceeds fixed limit"}}
            << "il server ha rifiutato il messaggio perché troppo grande (552 5.3.4";
        QTest::newRow("DATA refused") << QJsonObject{{"data_reply", "554 5.3.0 no more data"}}
                                      << "il server ha rifiutato il messaggio (554";
        QTest::newRow("text refused")
            << QJsonObject{{"message_reply", "554 5.7.1 message rejected as spam"}}
            << "il server ha rifiutato il messaggio (554 5.7.1";
    }
    void serverRefusalStopsTheSendForLater() {
        QFETCH(QJsonObject, steering);
        startWithMembers(5);
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 5), "Assemblea", "<p>Ordine del giorno</p>");
        // The steering takes effect after the second message, so the third recipient's attempt
        // meets the refusal.
        whenSent(mail, 2, [&] { control->set(steering); });
        prompter().answerYes();
        mail->ui().bInviaLento->click();

        QCOMPARE(drop.recipients(), addresses({1, 2}));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate), addresses({1, 2}));
        // A stop leaves recipients untried, not refused, so the refused list stays empty.
        QVERIFY(ComposerRig::lines(mail->ui().MemoNonInviate).isEmpty());
        QCOMPARE(errors().size(), 1);
        QFETCH(QString, said);
        QVERIFY2(errors().first().contains(said), qPrintable(errors().first()));
        QVERIFY(errors().first().contains("3 iscritti non sono ancora stati raggiunti"));
        QVERIFY(rig->reports().last().endsWith("_email=2.txt"));
        // The report ends with members 1 and 2 and has no NON INVIATA line for the three untried
        // ones.
        QVERIFY(reportText().endsWith("COGNOME0001 NOME=socio1@example.org\r\n"
                                      "COGNOME0002 NOME=socio2@example.org\r\n"));
        QCOMPARE(rig->archiveRows(), 1);
        QCOMPARE(journals().size(), 1);
        QVERIFY(mail->ui().bRiprendiInvio->isEnabled());

        // With the steering cleared the server takes mail again, and the resumed send reaches 3, 4
        // and 5 under the same archive row.
        control->clear();
        prompter().answerYes();
        mail->ui().bRiprendiInvio->click();
        QCOMPARE(drop.recipients(), addresses(range(1, 5)));
        QVERIFY(journals().isEmpty());
        QCOMPARE(rig->archiveRows(), 1);
    }

    // A quick send the server refuses as a whole reaches nobody: nothing is archived.
    void quickSendRefusedAsAWhole() {
        startWithMembers(3);
        // A temporary refusal of the sender, set before the send, refuses the single quick message
        // as a whole.
        control->set({{"mail_from_reply", "451 4.7.1 try again later"}});
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 3), "Assemblea", "Testo");
        prompter().answerYes();
        mail->ui().bInvia->click();
        QVERIFY(drop.newMessages().isEmpty());
        QCOMPARE(errors(),
                 QStringList{"Errore d invio: \nInvio non eseguito: il server ha rifiutato "
                             "l'invio per ora, con un errore temporaneo (451 4.7.1 try "
                             "again later). Nessuna e-mail è stata inviata."});
        QCOMPARE(rig->archiveRows(), 0);
        // With nobody reached, neither an archive row nor a report is written.
        QVERIFY(rig->reports().isEmpty());
    }

    void everyRecipientRefusedIsStillReported_data() {
        QTest::addColumn<bool>("oneByOne");
        QTest::addColumn<int>("archived");
        QTest::newRow("one by one") << true << 1;
        QTest::newRow("quick") << false << 0;
    }
    void everyRecipientRefusedIsStillReported() {
        QFETCH(bool, oneByOne);
        startWithMembers(2, {1, 2});
        MailComposer* mail = rig->compose(range(1, 2), "Assemblea", "Testo");
        prompter().answerYes();
        (oneByOne ? mail->ui().bInviaLento : mail->ui().bInvia)->click();
        // One by one registers the message before the first recipient is tried, while quick sends
        // archive only when someone is reached.
        QTEST(rig->archiveRows(), "archived");
        QCOMPARE(rig->reports().size(), 1);
        // Both sends still write a report with 0 in the name, marking both members NON INVIATA.
        QVERIFY(rig->reports().first().endsWith("_email=0.txt"));
        QVERIFY(reportText().contains("COGNOME0001 NOME=rifiutato1@example.org=NON INVIATA\r\n"
                                      "COGNOME0002 NOME=rifiutato2@example.org=NON INVIATA\r\n"));
        QCOMPARE(errors().size(), 1);
        QVERIFY(errors().first().contains("Il server ha rifiutato 2 destinatari"));
    }

    // The line broke after the text went out: the message may have arrived. It is said so,
    // archived, labelled "ESITO SCONOSCIUTO", never sent again blindly.
    void droppedAfterTheTextIsAnUnknownOutcome_data() {
        QTest::addColumn<bool>("oneByOne");
        QTest::newRow("one by one") << true;
        QTest::newRow("quick") << false;
    }
    void droppedAfterTheTextIsAnUnknownOutcome() {
        QFETCH(bool, oneByOne);
        startWithMembers(5);
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 5), "Assemblea", "Testo");
        const auto drop3 = [&] { control->set({{"drop_after_text", true}}); };
        // One by one, the drop hits only the third message: 4 and 5 still arrive through a new
        // connection. The quick send's single message holds all five, so all five outcomes are
        // unknown.
        if (oneByOne)
            whenSent(mail, 2, drop3);
        else
            drop3();
        prompter().answerYes();
        (oneByOne ? mail->ui().bInviaLento : mail->ui().bInvia)->click();

        const QStringList unknown = oneByOne ? addresses({3}) : addresses(range(1, 5));
        // The server stored the message for all five, although the composer cannot know it for the
        // dropped ones.
        QCOMPARE(drop.recipients(), addresses(range(1, 5)));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate),
                 oneByOne ? addresses({1, 2, 4, 5}) : QStringList());
        QStringList labelled;
        for (const QString& address : unknown)
            labelled << address + "=ESITO SCONOSCIUTO";
        // Unknown outcomes go to the refused list labelled ESITO SCONOSCIUTO, never NON INVIATA.
        QCOMPARE(ComposerRig::lines(mail->ui().MemoNonInviate), labelled);
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains(
                     QString("Esito sconosciuto per %1 destinatari").arg(unknown.size())),
                 qPrintable(errors().first()));
        QVERIFY(errors().first().contains("potrebbe essere arrivata"));
        QVERIFY(reportText().contains("COGNOME0003 NOME=socio3@example.org=ESITO SCONOSCIUTO"));
        QVERIFY(!reportText().contains("NON INVIATA"));
        QCOMPARE(rig->archiveRows(), 1);
        QVERIFY(journals().isEmpty());

        // Sending the same again is asked about first.
        prompter().clear();
        prompter().answerNo();
        (oneByOne ? mail->ui().bInviaLento : mail->ui().bInvia)->click();
        // Sending again asks first; answering No sends nothing, so the server still holds five
        // recipients.
        QVERIFY(prompter().last().text.startsWith(
            "Questa e-mail potrebbe essere già arrivata ai destinatari"));
        QCOMPARE(drop.recipients().size(), 5);
    }

    // A file larger than the server takes (its SIZE) is refused before anything is read,
    // registered or sent.
    void attachmentOverTheServersSizeIsRefusedFirst_data() {
        QTest::addColumn<bool>("oneByOne");
        QTest::newRow("one by one") << true;
        QTest::newRow("quick") << false;
    }
    void attachmentOverTheServersSizeIsRefusedFirst() {
        QFETCH(bool, oneByOne);
        // The limit is set before the rig starts, so the server announces it for this send.
        control->set({{"size_limit", 100000}});
        startWithMembers(2);
        QTemporaryDir files;
        QFile big(files.filePath("verbale.pdf"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The file takes 200 KiB, and the message measured with it comes to 0,3 MB, above the file
        // alone; the limit of 100000 bytes reads 0,1 MB.
        QVERIFY(big.resize(200 * 1024));
        big.close();
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 2), "Verbale", "Testo");
        mail->ui().LabelAllegato->setText(big.fileName());
        prompter().answerYes();
        (oneByOne ? mail->ui().bInviaLento : mail->ui().bInvia)->click();
        QVERIFY(drop.newMessages().isEmpty());
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains("Invio non eseguito: il messaggio, con l'allegato, "
                                           "misura 0,3 MB e supera i 0,1 MB che il server "
                                           "accetta."),
                 qPrintable(errors().first()));
        // The size check runs before the message is registered, so no row and no journal are left.
        QCOMPARE(rig->archiveRows(), 0);
        QVERIFY(journals().isEmpty());
    }

    // Port 587 and any port but the implicit-TLS ones: STARTTLS before the login.
    void starttlsAccountSends() {
        startWithMembers(2);
        // The account points at the server's STARTTLS port with its CA file instead of the
        // implicit-TLS port used elsewhere.
        rig->useServer(smtp->host, smtp->starttlsPort, smtp->user, smtp->password, smtp->caFile,
                       false);
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 2), "Assemblea", "Testo");
        prompter().answerYes();
        mail->ui().bInviaLento->click();
        QCOMPARE(drop.recipients(), addresses({1, 2}));
        QVERIFY(errors().isEmpty());
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate), addresses({1, 2}));
        QVERIFY(ComposerRig::lines(mail->ui().MemoNonInviate).isEmpty());
        QVERIFY(rig->reports().last().endsWith("_email=2.txt"));
        QVERIFY(reportText().contains("COGNOME0002 NOME=socio2@example.org\r\n"));
        QCOMPARE(rig->archiveRows(), 1);
        QVERIFY(journals().isEmpty());
    }

    // Logging out or closing the program while a send runs would leave mail sent and not
    // archived: both are refused, saying why, and the send ends as it should.
    void logoutAndClosingWaitForTheSend() {
        startWithMembers(3);
        MailComposer* mail = rig->compose(range(1, 3), "Assemblea", "Testo");
        // Both attempts run after the first message has gone, while the send still holds two
        // recipients.
        whenSent(mail, 1, [&] {
            rig->shell.ui().bCloseConn->click();
            rig->shell.window->close();
        });
        prompter().answerYes();
        mail->ui().bInviaLento->click();
        const QString reason = "è in corso un invio di e-mail. Attendi che finisca, o "
                               "interrompilo chiudendo la finestra dell'e-mail: il messaggio "
                               "deve essere registrato nell'archivio.";
        QVERIFY(
            prompter().asked(Kind::Warning, "Impossibile chiudere la connessione ora: " + reason));
        QVERIFY(
            prompter().asked(Kind::Warning, "Impossibile chiudere il programma ora: " + reason));
        // Both refusals leave the send running to the end: all three are reached and the row is
        // archived.
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate).size(), 3);
        QCOMPARE(rig->archiveRows(), 1);
        // The connection is still open and the window still shown, so neither request went
        // through.
        QVERIFY(rig->shell.dm->Conn.isConnected());
        QVERIFY(rig->shell.window->isVisible());
        // Once the send is over, logging out is as always.
        rig->shell.ui().bCloseConn->click();
        QVERIFY(!rig->shell.dm->Conn.isConnected());
    }

    void refusedLoginStopsTheSend_data() {
        QTest::addColumn<bool>("oneByOne");
        QTest::newRow("one by one") << true;
        QTest::newRow("quick") << false;
    }
    // Nothing is registered before the server has let the account in.
    void refusedLoginStopsTheSend() {
        QFETCH(bool, oneByOne);
        startWithMembers(3);
        // Only the password is wrong, so the server refuses the login before any message.
        rig->shell.ui().eMailPsw->setText("sbagliata");
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 3), "Oggetto", "Testo");
        prompter().answerYes();
        (oneByOne ? mail->ui().bInviaLento : mail->ui().bInvia)->click();
        QVERIFY(drop.newMessages().isEmpty());
        QCOMPARE(rig->archiveRows(), 0);
        QCOMPARE(errors().size(), 1);
        QVERIFY(errors().first().contains("non ha accettato nome utente e password"));
        // The error box does not quote the password.
        QVERIFY(!errors().first().contains("sbagliata"));
        // Nothing was sent: the report step says so and writes no file.
        QVERIFY(prompter().asked(Kind::Warning, "Non ci sono e-mail inviate."));
        QVERIFY(rig->reports().isEmpty());
        QVERIFY(journals().isEmpty());
        // The send button is enabled again after the failed login.
        QVERIFY(mail->ui().bInvia->isEnabled());
    }

    void untrustedCertificateIsRefused() {
        startWithMembers(1);
        // No CA file is given, so the test server's certificate is not trusted and nothing is
        // sent.
        rig->useServer(smtp->host, smtp->port, smtp->user, smtp->password, QString());
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose({1}, "Oggetto", "Testo");
        prompter().answerYes();
        mail->ui().bInvia->click();
        QVERIFY(drop.newMessages().isEmpty());
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains("certificato"), qPrintable(errors().first()));
    }
};

QTEST_MAIN(TestComposerSend)
#include "tst_composer_send.moc"
