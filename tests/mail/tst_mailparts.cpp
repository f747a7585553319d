#include "MailDrop.h"
#include "common/AppError.h"
#include "common/Windows1252.h"
#include "mail/MimeMessage.h"
#include "mail/RecipientList.h"
#include "mail/SendJournal.h"
#include "mail/SendReport.h"
#include "mail/SmtpTranscript.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// The pieces of a send that need no server: the message's bytes, what the SMTP trace says,
// the recipient lines, the report and the journal of a one-by-one send.
class TestMailParts : public QObject {
    Q_OBJECT

    static QString decodeWords(const QByteArray& header) {
        QString out;
        static const QRegularExpression word("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=");
        auto it = word.globalMatch(QString::fromLatin1(header));
        while (it.hasNext())
            out += QString::fromUtf8(QByteArray::fromBase64(it.next().captured(1).toLatin1()));
        return out;
    }

private slots:
    void subjectAndSenderAreEncodedWords_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("accents") << "Assemblea sindacale: novità per l'anno scolastico";
        QTest::newRow("long with quotes") << QString("“Circolare” ").repeated(12);
        QTest::newRow("beyond the BMP") << QString("Auguri 🎉 a tutti ").repeated(6);
        QTest::newRow("a line break typed in") << "Prima riga\r\nBcc: intruso@example.org";
    }
    void subjectAndSenderAreEncodedWords() {
        QFETCH(QString, text);
        const QByteArray header = MimeMessage::headerText(text);
        QCOMPARE(decodeWords(header), text);
        for (const QByteArray& line : header.split('\n')) {
            QVERIFY2(line.trimmed().size() <= 75, line.constData());
            QVERIFY(!line.contains('\r') || line.endsWith('\r'));
        }
    }

    void messageCarriesNoRecipientAndItsParts() {
        const char pdf[] = "%PDF\x00\x01\xff binary";
        MailContent content{"Novità", "<p>Ciao</p>\r\n<B>grassetto</B>\r\n", "circolare n.1.pdf",
                            QByteArray(pdf, sizeof(pdf) - 1)};
        const MimeMessage message({"segreteria@zelva.example", "Segreteria \"Zelva\""}, content);
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 2), QTimeZone(3600));
        const QByteArray first = message.render(when);
        const QByteArray second = message.render(when);

        for (const QByteArray name : {"To", "Cc", "Bcc"})
            QVERIFY(headerOf(first, name).isNull());
        QCOMPARE(headerOf(first, "From"),
                 QByteArray("\"Segreteria \\\"Zelva\\\"\" <segreteria@zelva.example>"));
        QCOMPARE(headerOf(first, "Date"), QByteArray("Fri, 07 Mar 2025 09:05:02 +0100"));
        QCOMPARE(decodeWords(headerOf(first, "Subject")), QString("Novità"));
        QVERIFY(headerOf(first, "Message-ID").endsWith("@zelva.example>"));
        QVERIFY(headerOf(first, "Message-ID") != headerOf(second, "Message-ID"));

        const MessageParts parts = partsOf(first);
        QCOMPARE(parts.html, content.html);
        QCOMPARE(parts.attachment, content.attachment);
        QVERIFY(parts.attachmentHeaders.contains("application/pdf"));
        QVERIFY(parts.attachmentHeaders.contains("filename=\"circolare n.1.pdf\""));
        for (const QByteArray& line : first.split('\n'))
            QVERIFY(line.size() <= 998);
    }

    void messageWithoutAttachmentIsOneHtmlPart() {
        const QByteArray raw =
            MimeMessage({"a@b.it", "Àngela"}, {"Oggetto", "<p>testo</p>", {}, {}})
                .render(QDateTime::currentDateTime());
        QVERIFY(headerOf(raw, "Content-Type").startsWith("text/html; charset=utf-8"));
        QCOMPARE(partsOf(raw).html, QString("<p>testo</p>"));
        QCOMPARE(decodeWords(headerOf(raw, "From")), QString("Àngela"));
    }

    void transcriptTellsRefusalsApart_data() {
        QTest::addColumn<QStringList>("conversation"); // ">" sent, "<" received
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<bool>("messageRefused");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("unknown");
        const QStringList login = {"> EHLO host",
                                   "< 250-localhost",
                                   "< 250 AUTH PLAIN LOGIN",
                                   "> AUTH LOGIN",
                                   "< 334 VXNlcm5hbWU6",
                                   "> c2VncmV0by11c2Vy",
                                   "< 334 UGFzc3dvcmQ6",
                                   "> c2VncmV0aXNzaW1h",
                                   "< 235 ok",
                                   "> MAIL FROM:<s@x.it>",
                                   "< 250 OK"};
        QTest::newRow("all delivered")
            << login + QStringList{"> RCPT TO:<a@x.it>", "< 250 OK", "> DATA", "< 354 go",
                                   "< 250 accepted"}
            << QStringList() << false << true << false;
        QTest::newRow("one recipient refused") << login + QStringList{"> RCPT TO:<a@x.it>",
                                                                      "< 550 5.1.1 no such user",
                                                                      "> RCPT TO:<b@x.it>",
                                                                      "< 250 OK",
                                                                      "> DATA",
                                                                      "< 354 go",
                                                                      "< 250 accepted"}
                                               << QStringList{"a@x.it"} << false << true << false;
        QTest::newRow("text refused")
            << login + QStringList{"> RCPT TO:<a@x.it>", "< 250 OK", "> DATA", "< 354 go",
                                   "< 554 5.7.1 spam"}
            << QStringList() << true << false << false;
        QTest::newRow("broken after the text")
            << login + QStringList{"> RCPT TO:<a@x.it>", "< 250 OK", "> DATA", "< 354 go"}
            << QStringList() << false << false << true;
        QTest::newRow("broken before the text")
            << login + QStringList{"> RCPT TO:<a@x.it>", "< 250 OK"} << QStringList() << false
            << false << false;
    }
    void transcriptTellsRefusalsApart() {
        QFETCH(QStringList, conversation);
        QFETCH(QStringList, refused);
        SmtpTranscript t;
        for (const QString& line : conversation) {
            const QByteArray bytes = line.mid(2).toUtf8() + "\r\n";
            line.startsWith('>') ? t.commandSent(bytes) : t.replyReceived(bytes);
        }
        QStringList refusedAddresses;
        for (const auto& r : t.refusedRecipients())
            refusedAddresses << r.address;
        QCOMPARE(refusedAddresses, refused);
        QTEST(!t.messageRefusal().isEmpty(), "messageRefused");
        QTEST(t.messageAccepted(), "accepted");
        QTEST(t.outcomeUnknown(), "unknown");
        QVERIFY(!t.lastReply().contains("c2VncmV0"));
    }

    void recipientLines() {
        QCOMPARE(RecipientList::lines("a@x.it,\n\n  \nb@y.it,\n"),
                 QStringList({"a@x.it,", "b@y.it,"}));
        // A line typed without the trailing comma loses its last character.
        QCOMPARE(RecipientList::addressOf("mario@example.org"), QString("mario@example.or"));
        QCOMPARE(RecipientList::addressOf(" mario@example.org, "), QString("mario@example.org"));
        QCOMPARE(RecipientList::estimatedMinutes(19), 0);
        QCOMPARE(RecipientList::estimatedMinutes(20), 1);
    }

    void reportLinesAndFile() {
        QTemporaryDir dir;
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 2));
        const QHash<QString, QString> names{{"anna@x.it", "ROSSI ANNA"},
                                            {"ugo@x.it", "BIANCHI UGO"}};
        const QStringList lines =
            SendReport::lines(when, "L'assemblea d'istituto", {"anna@x.it", "ignoto@x.it"},
                              {"ugo@x.it", "nuovo@x.it"}, names);
        QCOMPARE(lines, QStringList({"Resoconto delle e-mail inviate il 2025/03/07 09:05:02",
                                     "Oggetto: 'L''assemblea d''istituto'", QString(81, '-'),
                                     "ROSSI ANNA=anna@x.it", "BIANCHI UGO=ugo@x.it=NON INVIATA",
                                     "=nuovo@x.it=NON INVIATA"}));

        // Two reports of the same stamp and count are both kept.
        const QString stamp = SendReport::stamp(when);
        QCOMPARE(stamp, QString("2025-03-07_09-05-02"));
        const QString first = SendReport::write(dir.path(), stamp, 2, {"città"});
        const QString second = SendReport::write(dir.path(), stamp, 2, {"perché"});
        QCOMPARE(QFileInfo(first).fileName(), QString("2025-03-07_09-05-02_email=2.txt"));
        QCOMPARE(QFileInfo(second).fileName(), QString("2025-03-07_09-05-02_email=2_2.txt"));
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), encodeWindows1252("città\r\n"));
        QCOMPARE(b.readAll(), encodeWindows1252("perché\r\n"));
    }

    void journalResumesWhereItStopped() {
        QTemporaryDir dir;
        SendJournal journal =
            SendJournal::start(dir.path(), "2025-03-07_09-05-02_ID=7", 7, "Oggetto\nsu due righe",
                               {"a@x.it", "b@x.it", "a@x.it", "c@x.it"});
        journal.underWay(0);
        journal.record(0, SendJournal::Outcome::Sent);
        journal.underWay(1);
        journal.record(1, SendJournal::Outcome::Failed);
        // The server could not be reached: nothing went out to recipient 2.
        journal.underWay(2);
        journal.record(2, SendJournal::Outcome::Untried);
        QCOMPARE(SendJournal::interrupted(dir.path()), QStringList{journal.path()});

        // The program ends while the message to recipient 2 is on its way, and in the middle
        // of writing the next line: the first may have arrived, the piece is no outcome.
        journal.underWay(2);
        QFile file(journal.path());
        QVERIFY(file.open(QIODevice::Append));
        file.write("INVIATA 3");
        file.close();

        const SendJournal again = SendJournal::read(journal.path());
        QCOMPARE(again.archiveId(), 7);
        QCOMPARE(again.subject(), QString("Oggetto su due righe"));
        QCOMPARE(again.untried(), QList<int>({3}));
        QCOMPARE(again.addresses(SendJournal::Outcome::Sent), QStringList{"a@x.it"});
        QCOMPARE(again.addresses(SendJournal::Outcome::Failed), QStringList({"b@x.it", "a@x.it"}));
    }

    void journalFinishedOrBrokenIsNotOffered() {
        QTemporaryDir dir;
        SendJournal done =
            SendJournal::start(dir.path(), "2025-01-01_10-00-00_ID=1", 1, "s", {"a@x.it"});
        done.record(0, SendJournal::Outcome::Sent);
        done.closeIfDone();
        QVERIFY(!QFile::exists(done.path()));

        for (const QByteArray& broken :
             {QByteArray("ZELVANO-INVIO 1\nID x\n"),
              QByteArray("ZELVANO-INVIO 1\nID 2\nOGGETTO s\nDESTINATARIO a\nINIZIO\nINVIATA 9\n"),
              QByteArray("\xff\xfe garbage")}) {
            QFile f(dir.filePath("2025-01-01_10-00-00_ID=2_stato-invio.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(broken);
            f.close();
            QVERIFY_THROWS_EXCEPTION(FileError, SendJournal::read(f.fileName()));
            QVERIFY(SendJournal::interrupted(dir.path()).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestMailParts)
#include "tst_mailparts.moc"
