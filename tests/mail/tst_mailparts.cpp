/*
 * Checks the parts of a mail send that need no server, each test feeding known input and comparing
 * the exact result. MimeMessage renders are picked apart with headerOf and partsOf. Scripted SMTP
 * conversations are replayed into an SmtpTranscript. RecipientList parsing, SendReport lines and
 * file names are checked directly. SendJournal files are taken through start, record, read, claim
 * and interrupted on a temporary folder. The data-driven tests use Qt's "_data" rows, read back
 * with QFETCH or compared with QTEST.
 */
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
        // Joins the decoded payloads of every UTF-8 "B" encoded word and drops all text between
        // them, folding included. A comparison with the original therefore passes only if the
        // whole text is encoded and each word decodes on its own, so a character split across two
        // words fails.
        QString out;
        // Static, so the pattern is compiled once; it accepts only the base64 alphabet, so "Q"
        // encoded words are never matched.
        static const QRegularExpression word("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=");
        auto it = word.globalMatch(QString::fromLatin1(header));
        while (it.hasNext())
            out += QString::fromUtf8(QByteArray::fromBase64(it.next().captured(1).toLatin1()));
        return out;
    }

private slots:
    // The rows cover accents, a long repeated text that must fold over several lines, characters
    // outside the BMP (four UTF-8 bytes each) and a typed CR LF followed by a fake Bcc header.
    void subjectAndSenderAreEncodedWords_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("accents") << "Assemblea sindacale: novità per l'anno scolastico";
        QTest::newRow("long with quotes") << QString("“Circolare” ").repeated(12);
        QTest::newRow("beyond the BMP") << QString("Auguri 🎉 a tutti ").repeated(6);
        // The decoded text must come back whole, so the line break and the fake header stay inside
        // encoded words and never become a header line of their own.
        QTest::newRow("a line break typed in") << "Prima riga\r\nBcc: intruso@example.org";
    }
    void subjectAndSenderAreEncodedWords() {
        QFETCH(QString, text);
        const QByteArray header = MimeMessage::headerText(text);
        QCOMPARE(decodeWords(header), text);
        for (const QByteArray& line : header.split('\n')) {
            // Each folded line, blanks trimmed, stays within 75 characters, the limit for a line
            // holding encoded words.
            QVERIFY2(line.trimmed().size() <= 75, line.constData());
            // A carriage return may only end a line, so no raw CR from the typed text can appear
            // mid-header.
            QVERIFY(!line.contains('\r') || line.endsWith('\r'));
        }
    }

    void messageCarriesNoRecipientAndItsParts() {
        // The bytes include a NUL, so the length is given explicitly; sizeof counts the literal's
        // terminator, hence the minus one.
        const char pdf[] = "%PDF\x00\x01\xff binary";
        MailContent content{"Novità", "<p>Ciao</p>\r\n<B>grassetto</B>\r\n", "circolare n.1.pdf",
                            QByteArray(pdf, sizeof(pdf) - 1)};
        // The display name holds double quotes; the From check below expects them escaped with
        // backslashes inside a quoted string.
        const MimeMessage message({"segreteria@zelva.example", "Segreteria \"Zelva\""}, content);
        // QTimeZone(3600) is a fixed offset of one hour, which is why the Date header ends in
        // +0100.
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 2), QTimeZone(3600));
        const QByteArray first = message.render(when);
        // Both renders use the same time, so the differing Message-IDs checked below cannot come
        // from the timestamp alone.
        const QByteArray second = message.render(when);

        // No recipient in the headers, but a recipient header all the same.
        QCOMPARE(headerOf(first, "To"), QByteArray("undisclosed-recipients:;"));
        // Each literal converts to a QByteArray; neither Cc nor Bcc may appear in the rendered
        // headers.
        for (const QByteArray name : {"Cc", "Bcc"})
            QVERIFY(headerOf(first, name).isNull());
        QCOMPARE(headerOf(first, "From"),
                 QByteArray("\"Segreteria \\\"Zelva\\\"\" <segreteria@zelva.example>"));
        QCOMPARE(headerOf(first, "Date"), QByteArray("Fri, 07 Mar 2025 09:05:02 +0100"));
        QCOMPARE(decodeWords(headerOf(first, "Subject")), QString("Novità"));
        // The Message-ID domain matches the sender address's domain.
        QVERIFY(headerOf(first, "Message-ID").endsWith("@zelva.example>"));
        QVERIFY(headerOf(first, "Message-ID") != headerOf(second, "Message-ID"));

        const MessageParts parts = partsOf(first);
        QCOMPARE(parts.html, content.html);
        QCOMPARE(parts.attachment, content.attachment);
        QVERIFY(parts.attachmentHeaders.contains("application/pdf"));
        QVERIFY(parts.attachmentHeaders.contains("filename=\"circolare n.1.pdf\""));
        // 998 is the RFC 5322 line length limit; splitting on LF leaves any CR on the line, so it
        // is counted too.
        for (const QByteArray& line : first.split('\n'))
            QVERIFY(line.size() <= 998);
        // message.size() must be an upper bound for what render produces.
        QVERIFY(first.size() <= message.size());
        // For this 14-byte attachment, base64 gives 20 characters, so base64Size(14) is expected
        // to be 22.
        QCOMPARE(MimeMessage::base64Size(content.attachment.size()),
                 qint64(content.attachment.toBase64().size() + 2));
    }

    // Without a file name or attachment, the message must be a single text/html part, not a
    // multipart one.
    void messageWithoutAttachmentIsOneHtmlPart() {
        const QByteArray raw =
            MimeMessage({"a@b.it", "Àngela"}, {"Oggetto", "<p>testo</p>", {}, {}})
                .render(QDateTime::currentDateTime());
        QVERIFY(headerOf(raw, "Content-Type").startsWith("text/html; charset=utf-8"));
        QCOMPARE(partsOf(raw).html, QString("<p>testo</p>"));
        // The non-ASCII display name is sent as an encoded word rather than as a quoted string.
        QCOMPARE(decodeWords(headerOf(raw, "From")), QString("Àngela"));
    }

    void transcriptTellsRefusalsApart_data() {
        QTest::addColumn<QStringList>("conversation"); // ">" sent, "<" received
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<bool>("messageRefused");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<SmtpTranscript::Stage>("stage");
        // An empty list means no SIZE was announced; one element is the value, with 0 standing for
        // SIZE with no number.
        QTest::addColumn<QList<qint64>>("size"); // none, or the size announced
        using Stage = SmtpTranscript::Stage;
        // EHLO replies use "250-" for continued lines and "250 " for the last one; the AUTH LOGIN
        // lines are kept as they are.
        const QStringList login = {"> EHLO host",         "< 250-localhost",
                                   "< 250-SIZE 35882577", "< 250 AUTH PLAIN LOGIN",
                                   "> AUTH LOGIN",        "< 334 VXNlcm5hbWU6",
                                   "> c2VncmV0by11c2Vy",  "< 334 UGFzc3dvcmQ6",
                                   "> c2VncmV0aXNzaW1h",  "< 235 ok"};
        const QStringList mailFrom = {"> MAIL FROM:<s@x.it> SIZE=1200", "< 250 OK"};
        const QList<qint64> size{35882577};
        QTest::newRow("all delivered")
            << login + mailFrom +
                   QStringList{"> RCPT TO:<a@x.it>", "< 250 OK", "> DATA", "< 354 go",
                               "< 250 accepted"}
            << QStringList() << false << true << false << Stage::None << size;
        // The 550 (permanent) and 452 (temporary) answers both count as refusals, listed in
        // sending order; the NOTIFY parameter after the address does not change the address
        // extracted.
        QTest::newRow("recipients refused for good and for now")
            << login + mailFrom +
                   QStringList{"> RCPT TO:<a@x.it>",
                               "< 550 5.1.1 no such user",
                               "> RCPT TO:<c@x.it> NOTIFY=NEVER",
                               "< 452 4.2.2 full",
                               "> RCPT TO:<b@x.it>",
                               "< 250 OK",
                               "> DATA",
                               "< 354 go",
                               "< 250 accepted"}
            << QStringList{"a@x.it", "c@x.it"} << false << true << false << Stage::None << size;
        QTest::newRow("sender refused")
            << login + QStringList{"> MAIL FROM:<s@x.it>", "< 553-5.7.1 sender",
                                   "< 553 5.7.1 not owned"}
            << QStringList() << true << false << false << Stage::Sender << size;
        // A 552 reply to a MAIL FROM that carries SIZE is attributed to the Size stage rather than
        // to Sender.
        QTest::newRow("size refused at MAIL FROM")
            << login + QStringList{"> MAIL FROM:<s@x.it> SIZE=99999999", "< 552 5.3.4 too big"}
            << QStringList() << true << false << false << Stage::Size << size;
        // Data is a refusal of the DATA command itself, while Text is a refusal given after the
        // 354 reply, once the body has been sent.
        QTest::newRow("DATA refused")
            << login + mailFrom +
                   QStringList{"> RCPT TO:<a@x.it>", "< 250 OK", "> DATA", "< 554 no"}
            << QStringList() << true << false << false << Stage::Data << size;
        QTest::newRow("text refused")
            << login + mailFrom +
                   QStringList{"> RCPT TO:<a@x.it>", "< 250 OK", "> DATA", "< 354 go",
                               "< 554 5.7.1 spam"}
            << QStringList() << true << false << false << Stage::Text << size;
        // The conversation ends after 354 with no final reply, so the text may have arrived:
        // neither refused nor accepted, but unknown.
        QTest::newRow("broken after the text")
            << login + mailFrom +
                   QStringList{"> RCPT TO:<a@x.it>", "< 250 OK", "> DATA", "< 354 go"}
            << QStringList() << false << false << true << Stage::None << size;
        // Stopping before DATA leaves the outcome known: nothing was sent, so it is not marked
        // unknown.
        QTest::newRow("broken before the text")
            << login + mailFrom + QStringList{"> RCPT TO:<a@x.it>", "< 250 OK"} << QStringList()
            << false << false << false << Stage::None << size;
        // The second EHLO reply after STARTTLS does not announce SIZE, so the earlier announcement
        // of 1000 must not carry over.
        QTest::newRow("greeting again after STARTTLS, without SIZE")
            << QStringList{"> EHLO host",     "< 250-SIZE 1000", "< 250 STARTTLS",
                           "> STARTTLS",      "< 220 go ahead",  "> EHLO host",
                           "< 250-localhost", "< 250 AUTH PLAIN"}
            << QStringList() << false << false << false << Stage::None << QList<qint64>();
        QTest::newRow("SIZE without a limit")
            << QStringList{"> EHLO host", "< 250-SIZE", "< 250 AUTH PLAIN"} << QStringList()
            << false << false << false << Stage::None << QList<qint64>{0};
        // Only a "250" followed by "-" or a space, with the exact keyword SIZE, counts: "SIZEX",
        // "25O" with a letter O and "2500" are skipped, leaving 77.
        QTest::newRow("noise is no reply")
            << QStringList{"> EHLO host", "< 250-SIZEX 5", "< 25O-SIZE 5", "< 2500 SIZE 9",
                           "< 250 SIZE 77"}
            << QStringList() << false << false << false << Stage::None << QList<qint64>{77};
    }
    void transcriptTellsRefusalsApart() {
        QFETCH(QStringList, conversation);
        QFETCH(QStringList, refused);
        SmtpTranscript t;
        for (const QString& line : conversation) {
            // The two-character direction prefix is removed and CRLF is appended, so the
            // transcript receives lines as they would come off the wire.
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
        QTEST(t.refusalStage(), "stage");
        QFETCH(QList<qint64>, size);
        // announcedSize is optional: no SIZE gives nullopt, otherwise the announced value.
        QCOMPARE(t.announcedSize(), size.isEmpty() ? std::nullopt : std::optional(size.first()));
        // The fragment appears only in lines the client sent during login, so lastReply must hold
        // server replies and never command text.
        QVERIFY(!t.lastReply().contains("c2VncmV0"));
    }

    // Only a final separator leaves the line: a typed or pasted address keeps its letters.
    void recipientLineAddress_data() {
        // addressOf removes only one final comma or semicolon plus the surrounding blanks, so a
        // line with two addresses keeps its inner comma and is invalid as a whole.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("written by the program") << "mario.rossi@gmail.com,"
                                                << "mario.rossi@gmail.com" << true;
        QTest::newRow("typed without separator") << "mario.rossi@gmail.com"
                                                 << "mario.rossi@gmail.com" << true;
        QTest::newRow("semicolon") << " anna@xy.it; "
                                   << "anna@xy.it" << true;
        QTest::newRow("blanks before the comma") << "anna@xy.it ,"
                                                 << "anna@xy.it" << true;
        QTest::newRow("two addresses on a line") << "anna@xy.it, ugo@xy.it"
                                                 << "anna@xy.it, ugo@xy.it" << false;
        QTest::newRow("no domain") << "mario.rossi,"
                                   << "mario.rossi" << false;
    }
    void recipientLineAddress() {
        QFETCH(QString, line);
        QTEST(RecipientList::addressOf(line), "address");
        QFETCH(bool, valid);
        // invalidLines returns the offending lines exactly as given, not the extracted address.
        QCOMPARE(RecipientList::invalidLines({line}), valid ? QStringList() : QStringList{line});
    }

    void recipientLinesAndEstimate() {
        // Empty and blank-only lines are dropped, while the trailing comma stays on each kept
        // line.
        QCOMPARE(RecipientList::lines("a@x.it,\n\n  \nb@y.it,\n"),
                 QStringList({"a@x.it,", "b@y.it,"}));
        // The estimate reaches one minute between 19 and 20 recipients.
        QCOMPARE(RecipientList::estimatedMinutes(19), 0);
        QCOMPARE(RecipientList::estimatedMinutes(20), 1);
    }

    void reportLinesAndFile() {
        QTemporaryDir dir;
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 2));
        const QHash<QString, QString> names{{"anna@x.it", "ROSSI ANNA"},
                                            {"ugo@x.it", "BIANCHI UGO"}};
        // The arguments are the time, the subject, the sent addresses, the ones not sent (one of
        // them built with failedLine) and the names by address.
        const QStringList lines = SendReport::lines(
            when, "L'assemblea d'istituto", {"anna@x.it", "ignoto@x.it"},
            {"ugo@x.it", "nuovo@x.it", SendReport::failedLine("anna@x.it", true)}, names);
        QCOMPARE(lines, QStringList({"Resoconto delle e-mail inviate il 2025/03/07 09:05:02",
                                     "Oggetto: 'L''assemblea d''istituto'", QString(81, '-'),
                                     "ROSSI ANNA=anna@x.it", "BIANCHI UGO=ugo@x.it=NON INVIATA",
                                     "=nuovo@x.it=NON INVIATA",
                                     "ROSSI ANNA=anna@x.it=ESITO SCONOSCIUTO"}));

        // Two reports of the same stamp and count are both kept.
        const QString stamp = SendReport::stamp(when);
        // The stamp uses only dashes and an underscore, so it can form part of a file name.
        QCOMPARE(stamp, QString("2025-03-07_09-05-02"));
        const QString first = SendReport::write(dir.path(), stamp, 2, {"città"});
        const QString second = SendReport::write(dir.path(), stamp, 2, {"perché"});
        QCOMPARE(QFileInfo(first).fileName(), QString("2025-03-07_09-05-02_email=2.txt"));
        // A second report with the same stamp and count gets a "_2" suffix rather than overwriting
        // the first.
        QCOMPARE(QFileInfo(second).fileName(), QString("2025-03-07_09-05-02_email=2_2.txt"));
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The report file is encoded in Windows-1252 with CRLF line endings.
        QCOMPARE(a.readAll(), encodeWindows1252("città\r\n"));
        QCOMPARE(b.readAll(), encodeWindows1252("perché\r\n"));
    }

    void journalResumesWhereItStopped() {
        QTemporaryDir dir;
        SendJournal journal =
            SendJournal::start(dir.path(), "2025-03-07_09-05-02_ID=7", 7, "Oggetto\nsu due righe",
                               {"a@x.it", "b@x.it", "a@x.it", "c@x.it", "d@x.it"});
        journal.underWay(0);
        journal.record(0, SendJournal::Outcome::Sent);
        journal.underWay(1);
        journal.record(1, SendJournal::Outcome::Failed);
        journal.underWay(3);
        journal.record(3, SendJournal::Outcome::Unknown);
        // The server could not be reached: nothing went out to recipient 2.
        journal.underWay(2);
        journal.record(2, SendJournal::Outcome::Untried);

        // The program ends while the message to recipient 2 is on its way, and in the middle
        // of writing the next line: the first may have arrived, the piece is no outcome.
        journal.underWay(2);
        QFile file(journal.path());
        QVERIFY(file.open(QIODevice::Append));
        // The appended text has no line ending, so read must ignore it, and recipient 4 stays
        // untried.
        file.write("INVIATA 4");
        file.close();

        const SendJournal again = SendJournal::read(journal.path());
        QCOMPARE(again.archiveId(), 7);
        // The line break in the subject is read back as a space.
        QCOMPARE(again.subject(), QString("Oggetto su due righe"));
        QCOMPARE(again.untried(), QList<int>({4}));
        QCOMPARE(again.addresses(SendJournal::Outcome::Sent), QStringList{"a@x.it"});
        QCOMPARE(again.addresses(SendJournal::Outcome::Failed), QStringList{"b@x.it"});
        // Under way without an outcome, or dropped after the text: it may have arrived.
        QCOMPARE(again.addresses(SendJournal::Outcome::Unknown), QStringList({"a@x.it", "c@x.it"}));
    }

    // Two copies of the program on one folder: the one that holds a send keeps it.
    void journalIsHeldByOneCopyAtATime() {
        // While a copy holds the journal, interrupted does not list it and claim throws FileError.
        // Once the holder is destroyed, the file is listed and can be claimed, and it is no longer
        // listed after the claim.
        QTemporaryDir dir;
        std::optional<SendJournal> sending = SendJournal::start(
            dir.path(), "2025-03-07_09-05-02_ID=7", 7, "s", {"a@x.it", "b@x.it"});
        // An outcome can be recorded without underWay being called first.
        sending->record(0, SendJournal::Outcome::Sent);
        const QString path = sending->path();
        QVERIFY(SendJournal::interrupted(dir.path()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(FileError, SendJournal::claim(path));
        sending.reset();
        QCOMPARE(SendJournal::interrupted(dir.path()), QStringList{path});
        SendJournal resumed = SendJournal::claim(path);
        QCOMPARE(resumed.untried(), QList<int>{1});
        QVERIFY(SendJournal::interrupted(dir.path()).isEmpty());
    }

    void journalFinishedOrBrokenIsNotOffered() {
        QTemporaryDir dir;
        SendJournal done =
            SendJournal::start(dir.path(), "2025-01-01_10-00-00_ID=1", 1, "s", {"a@x.it"});
        done.record(0, SendJournal::Outcome::Sent);
        // closeIfDone deletes the file once every recipient has an outcome, so a finished send is
        // never offered for resuming.
        done.closeIfDone();
        QVERIFY(!QFile::exists(done.path()));

        // The rows cover a non-numeric ID, an outcome for an index beyond the single recipient,
        // and bytes that are not text.
        for (const QByteArray& broken :
             {QByteArray("ZELVANO-INVIO 1\nID x\n"),
              QByteArray("ZELVANO-INVIO 1\nID 2\nOGGETTO s\nDESTINATARIO a\nINIZIO\nINVIATA 9\n"),
              QByteArray("\xff\xfe garbage")}) {
            QFile f(dir.filePath("2025-01-01_10-00-00_ID=2_stato-invio.txt"));
            // WriteOnly truncates, so each row replaces the previous content of the same file.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(broken);
            f.close();
            QVERIFY_THROWS_EXCEPTION(FileError, SendJournal::read(f.fileName()));
            // A journal that cannot be read is left out of interrupted rather than offered for
            // resuming.
            QVERIFY(SendJournal::interrupted(dir.path()).isEmpty());
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMailParts)
#include "tst_mailparts.moc"
