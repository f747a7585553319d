#include "ComposerRig.h"
#include "MailDrop.h"
#include "PrivateSmtpServer.h"
#include "common/Windows1252.h"
#include "mail/SendJournal.h"

#include <QProgressBar>
#include <QTabWidget>

using Kind = FakePrompter::Kind;

// Both sends of the composer against the real SMTP test server: what reaches the server,
// the archive row, the lists, the report, and what happens when the server refuses a
// recipient, goes away in the middle, refuses the login or cannot be trusted.
class TestComposerSend : public QObject {
    Q_OBJECT

    std::optional<TestServers::Smtp> smtp;
    std::unique_ptr<ComposerRig> rig;
    FakePrompter& prompter() { return rig->shell.prompter; }

    static QList<int> range(int from, int to) {
        QList<int> ids;
        for (int i = from; i <= to; ++i)
            ids << i;
        return ids;
    }
    // Members 1..count; those in refused get an address the server turns down.
    void startWithMembers(int count, const QList<int>& refused = {}) {
        for (int i = 1; i <= count; ++i) {
            const QString address = refused.contains(i) ? QString("rifiutato%1@example.org").arg(i)
                                                        : ComposerRig::address(i);
            rig->addMember(i, QString("COGNOME%1").arg(i, 4, 10, QChar('0')), "NOME", address);
        }
        rig->start();
        rig->useServer(*smtp);
    }
    QStringList errors() {
        QStringList texts;
        for (const FakePrompter::Call& c : prompter().calls()) {
            if (c.kind == Kind::Error)
                texts << c.text;
        }
        return texts;
    }
    QString reportText() {
        const QStringList reports = rig->reports();
        if (reports.isEmpty())
            return {};
        QFile f(rig->reportFolder() + "/" + reports.last());
        return f.open(QIODevice::ReadOnly) ? decodeWindows1252(f.readAll()) : QString();
    }

private slots:
    void init() {
        ZELVANO_REQUIRE_SERVER_INTO(smtp, smtp, "SMTP");
        rig = std::make_unique<ComposerRig>();
    }
    void cleanup() { rig.reset(); }

    void quickSendIsOneMessageInBlindCopy_data() {
        QTest::addColumn<QList<int>>("refused");
        QTest::newRow("all accepted") << QList<int>();
        QTest::newRow("one refused") << QList<int>{7};
    }
    void quickSendIsOneMessageInBlindCopy() {
        QFETCH(QList<int>, refused);
        startWithMembers(200, refused);
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 200), "Novità sul contratto", "<p>Cari colleghi,</p>");
        prompter().answerYes();
        mail->ui().bInvia->click();
        QCOMPARE(prompter().calls().first().text,
                 QString("Inviare l'e-mail ai 200 iscritti selezionati?"));

        const int delivered = 200 - int(refused.size());
        const QList<MailDrop::Message> stored = drop.newMessages();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].recipients.size(), delivered);
        for (const QByteArray name : {"To", "Cc", "Bcc"})
            QVERIFY(headerOf(stored[0].raw, name).isNull());
        QCOMPARE(partsOf(stored[0].raw).html, QString("<p>Cari colleghi,</p>\r\n"));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate).size(), delivered);
        QCOMPARE(ComposerRig::lines(mail->ui().MemoNonInviate).size(), refused.size());
        QCOMPARE(mail->ui().LabelResoconto->text(), QString::number(delivered));
        QCOMPARE(errors().size(), refused.size());
        if (!refused.isEmpty())
            QVERIFY(errors().first().startsWith("Errore d invio: \nIl server ha rifiutato 1 "
                                                "destinatari:\nrifiutato7@example.org: 550"));

        QCOMPARE(rig->archiveRows(), 1);
        const SqlResult row = rig->query("SELECT OGG, EMAIL, FILENAME, ALLEGATO FROM MSG");
        QCOMPARE(row.rows[0][0].toString(), QString("Novità sul contratto"));
        QCOMPARE(row.rows[0][1].toString().split("\r\n").size(), 200);
        QVERIFY(row.rows[0][2].isNull() && row.rows[0][3].isNull());

        QCOMPARE(rig->reports().size(), 1);
        QVERIFY(rig->reports()[0].endsWith(QString("_email=%1.txt").arg(delivered)));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_email=")
                    .match(rig->reports()[0])
                    .hasMatch());
        const QStringList report = reportText().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(report[1], QString("Oggetto: 'Novità sul contratto'"));
        QCOMPARE(report.size(), 3 + 200);
        QCOMPARE(report.filter("=NON INVIATA").size(), refused.size());
        QCOMPARE(mail->ui().LabelInvio->text(),
                 QString("Invio terminato, vedi dettagli nel resoconto."));

        // The archive tab shows the message just registered.
        rig->shell.ui().PageControl->setCurrentWidget(rig->shell.ui().Tab5);
        QCOMPARE(rig->module->archive()->ui().LabelNumMsg->text(), QString("1"));
    }

    void oneByOneSendsAMessageToEach_data() {
        QTest::addColumn<QList<int>>("refused");
        QTest::newRow("all accepted") << QList<int>();
        QTest::newRow("one refused") << QList<int>{3};
    }
    void oneByOneSendsAMessageToEach() {
        QFETCH(QList<int>, refused);
        startWithMembers(5, refused);
        QTemporaryDir files;
        const char pdf[] = "%PDF-1.4\n\x00\x01\x02\xff\xfe\r\n.\r\nfine";
        const QByteArray attachmentBytes(pdf, sizeof(pdf) - 1);
        const QString attachment = files.filePath("circolare n° 5.pdf");
        QFile f(attachment);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(attachmentBytes) == attachmentBytes.size());
        f.close();
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 5), "L’assemblea", "<p>Dell’ordine del giorno</p>");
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
            QCOMPARE(partsOf(m.raw).html, QString("<p>Dell'ordine del giorno</p>\r\n"));
            QCOMPARE(partsOf(m.raw).attachment, attachmentBytes);
            QCOMPARE(headerOf(m.raw, "Subject"), QByteArray("L'assemblea"));
        }
        QCOMPARE(reached.size(), QSet<QString>(reached.cbegin(), reached.cend()).size());
        QCOMPARE(mail->ui().eOggetto->text(), QString("L'assemblea"));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate), reached);
        QCOMPARE(errors().size(), refused.size());
        if (!refused.isEmpty()) {
            QCOMPARE(ComposerRig::lines(mail->ui().MemoNonInviate),
                     QStringList{"rifiutato3@example.org"});
            QVERIFY(errors().first().startsWith("Errore d invio: \nrifiutato3@example.org: 550"));
            QVERIFY(
                reportText().contains("COGNOME0003 NOME=rifiutato3@example.org=NON INVIATA\r\n"));
        }
        QCOMPARE(mail->ui().ProgressInvio->maximum(), 5);

        const SqlResult row = rig->query("SELECT OGG, MSG, FILENAME, ALLEGATO FROM MSG");
        QCOMPARE(row.rows.size(), size_t(1));
        QCOMPARE(row.rows[0][0].toString(), QString("L'assemblea"));
        QCOMPARE(row.rows[0][1].toString(), QString("<p>Dell'ordine del giorno</p>\r\n"));
        QCOMPARE(row.rows[0][2].toString(), QString("circolare n° 5.pdf"));
        QCOMPARE(row.rows[0][3].toByteArray(), attachmentBytes);
        QVERIFY(SendJournal::interrupted(rig->reportFolder()).isEmpty());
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
        PrivateSmtpServer server(smtp->user, smtp->password);
        QVERIFY(server.start());
        startWithMembers(5);
        rig->useServer("127.0.0.1", server.port(), smtp->user, smtp->password, server.caFile());
        const MailDrop drop(server.mailDir());
        QPointer<MailComposer> mail = rig->compose(range(1, 5), "Sciopero", "<p>Adesione</p>");
        bool interrupted = false;
        connect(mail->ui().MemoInviate, &QPlainTextEdit::textChanged, mail, [&] {
            if (interrupted || ComposerRig::lines(mail->ui().MemoInviate).size() != 2)
                return;
            interrupted = true;
            closeWindow ? (void)mail->close() : server.kill();
        });
        prompter().answerYes();
        if (closeWindow)
            prompter().answerYes(); // "Interrompere l'invio in corso?"
        mail->ui().bInviaLento->click();
        QCOMPARE(drop.recipients(),
                 QStringList({ComposerRig::address(1), ComposerRig::address(2)}));
        QCOMPARE(errors().size(), closeWindow ? 0 : 1);
        if (!closeWindow)
            QVERIFY2(errors().first().contains("non accetta la connessione"),
                     qPrintable(errors().first()));
        QVERIFY(reportText().contains("=" + ComposerRig::address(2)));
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
            mail = rig->openComposer();
            QCOMPARE(mail->ui().eOggetto->text(), QString("Sciopero"));
        }
        prompter().answerYes();
        mail->ui().bRiprendiInvio->click();
        QCOMPARE(prompter().last().kind, Kind::Question);
        QVERIFY(prompter().last().text.contains("ai 3 iscritti non ancora raggiunti"));
        QStringList everyone;
        for (int i = 1; i <= 5; ++i)
            everyone << ComposerRig::address(i);
        QCOMPARE(drop.recipients(), everyone);
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate), everyone);
        QCOMPARE(rig->archiveRows(), 1);
        QVERIFY(!mail->ui().bRiprendiInvio->isEnabled());
        QVERIFY(SendJournal::interrupted(rig->reportFolder()).isEmpty());
        QVERIFY(rig->reports().last().endsWith("_email=5.txt"));
    }

    void refusedLoginStopsTheSend_data() {
        QTest::addColumn<bool>("oneByOne");
        QTest::addColumn<int>("archived");
        QTest::newRow("one by one") << true << 1;
        QTest::newRow("quick") << false << 0;
    }
    void refusedLoginStopsTheSend() {
        QFETCH(bool, oneByOne);
        startWithMembers(3);
        rig->shell.ui().eMailPsw->setText("sbagliata");
        const MailDrop drop(smtp->mailDir);
        MailComposer* mail = rig->compose(range(1, 3), "Oggetto", "Testo");
        prompter().answerYes();
        (oneByOne ? mail->ui().bInviaLento : mail->ui().bInvia)->click();
        QVERIFY(drop.newMessages().isEmpty());
        QTEST(rig->archiveRows(), "archived");
        QCOMPARE(errors().size(), 1);
        QVERIFY(errors().first().contains("non ha accettato nome utente e password"));
        QVERIFY(!errors().first().contains("sbagliata"));
        // Nothing was sent: the report step says so and writes no file.
        QVERIFY(prompter().asked(Kind::Warning, "Non ci sono e-mail inviate."));
        QVERIFY(rig->reports().isEmpty());
        QVERIFY(mail->ui().bInvia->isEnabled());
    }

    void untrustedCertificateIsRefused() {
        startWithMembers(1);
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
