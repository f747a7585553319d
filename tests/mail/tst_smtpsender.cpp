/*
 * Runs SmtpSender against a live test SMTP server and checks both the SmtpOutcome it returns and
 * what the server's mail drop actually stored. Before each test function runs, init obtains the
 * server and opens a SmtpControl on its control file. A test sets a JSON object through
 * control->set to make the server answer a certain way, then sends. The tests build a MailDrop
 * before the send and compare its newMessages afterwards. Failures that make a server unusable are
 * not outcomes: they arrive as a thrown SmtpError whose message the tests search for fixed Italian
 * phrases.
 */
#include "MailDrop.h"
#include "SmtpControl.h"
#include "mail/MimeMessage.h"
#include "mail/SmtpSender.h"
#include "support/TestServers.h"

#include <QTcpServer>
#include <QTest>

using Kind = SmtpOutcome::Kind;
using Stage = SmtpTranscript::Stage;

// SMTP conversations against the real test server, steered through its control file to
// answer as providers do: what the sender makes of each answer, one connection for many
// messages, STARTTLS, and the servers that cannot be used.
class TestSmtpSender : public QObject {
    Q_OBJECT

    std::optional<TestServers::Smtp> smtp;
    // Created in init from the server's control path and released in cleanup, so each test
    // function gets its own.
    std::unique_ptr<SmtpControl> control;

    // The port is kept as text so that serverThatCannotBeUsed can also put a non-numeric port such
    // as "46S" into a copy of this value.
    SmtpServer server() const {
        return {smtp->host, QString::number(smtp->port), smtp->user, smtp->password, smtp->caFile,
                true};
    }
    // Same host, credentials and CA file as server(), but on the STARTTLS port with implicitTls
    // off, so encryption has to be started inside the SMTP session.
    SmtpServer starttlsServer() const {
        SmtpServer s = server();
        s.port = QString::number(smtp->starttlsPort);
        s.implicitTls = false;
        return s;
    }
    // The default attachment contains a line holding only a dot, which is SMTP's end-of-data
    // sequence. Each call renders with the current time, so a test that compares the stored bytes
    // keeps the one rendering it sent.
    static QByteArray message(const QByteArray& attachment = "allegato\r\n.\r\n") {
        return MimeMessage({"segreteria@zelva.example", "Segreteria"},
                           {"Prova", "<p>Ciao</p>\r\n", "a.txt", attachment})
            .render(QDateTime::currentDateTime());
    }
    // Keeps the refusals' order, and QStringList comparison is order-sensitive. The expected lists
    // therefore fix the order of outcome lists; in "every recipient refused" that order is not the
    // order the recipients were passed in.
    static QStringList addresses(const QList<SmtpOutcome::Refusal>& refusals) {
        QStringList out;
        for (const auto& r : refusals)
            out << r.address;
        return out;
    }

private slots:
    // Also runs before every data row. smtp is filled by ZELVANO_REQUIRE_SERVER_INTO under the
    // name "SMTP".
    void init() {
        ZELVANO_REQUIRE_SERVER_INTO(smtp, smtp, "SMTP");
        control = std::make_unique<SmtpControl>(smtp->control);
    }
    void cleanup() { control.reset(); }

    // Only a 5xx to RCPT fails a recipient; a refusal of the sender or of the message, and
    // any 4xx, is a verdict on the whole message.
    void eachAnswerHasItsKind_data() {
        // steering goes to control->set unchanged. reply is compared with the first three
        // characters of outcome.reply, so an empty expected reply means the outcome carries no
        // reply text at all.
        QTest::addColumn<QJsonObject>("steering");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("delivered");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("deferred");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Stage>("stage");
        // The test server refuses the "rifiutato" addresses with no steering at all; the rows that
        // pass an empty QJsonObject expect a 550 refusal for them.
        const QStringList abc{"a@example.org", "rifiutato.b@example.org", "c@example.org"};
        const QStringList a{"a@example.org"};
        QTest::newRow("delivered, one recipient refused")
            << QJsonObject() << abc << Kind::Delivered
            << QStringList{"a@example.org", "c@example.org"}
            << QStringList{"rifiutato.b@example.org"} << QStringList() << "" << Stage::None;
        // a is accepted, b gets the default 5xx and c gets a steered 452. One accepted recipient
        // is enough for Delivered, and c lands in deferred, not in refused.
        QTest::newRow("one recipient deferred")
            << QJsonObject{{"rcpt_replies", QJsonObject{{"c@example.org", "452 4.2.2 full"}}}}
            << abc << Kind::Delivered << a << QStringList{"rifiutato.b@example.org"}
            << QStringList{"c@example.org"} << "" << Stage::None;
        // The second address contains a space. With no accepted recipient the kind becomes
        // RecipientRefused with a 550 reply, and nothing reaches the drop.
        QTest::newRow("every recipient refused")
            << QJsonObject() << QStringList{"rifiutato@example.org", "a b@example.org"}
            << Kind::RecipientRefused << QStringList()
            << QStringList{"a b@example.org", "rifiutato@example.org"} << QStringList() << "550"
            << Stage::None;
        // The "*" key steers every RCPT. With the only recipient deferred, the message as a whole
        // is Temporary (452), not RecipientRefused.
        QTest::newRow("the only recipient deferred")
            << QJsonObject{{"rcpt_replies", QJsonObject{{"*", "452 4.2.2 quota exceeded"}}}} << a
            << Kind::Temporary << QStringList() << QStringList() << a << "452" << Stage::None;
        // A refusal of MAIL FROM is a verdict on the message: MessageRefused at Stage::Sender,
        // with every address list left empty.
        QTest::newRow("sender refused")
            << QJsonObject{{"mail_from_reply", "553 5.7.1 sender not owned by user"}} << abc
            << Kind::MessageRefused << QStringList() << QStringList() << QStringList() << "553"
            << Stage::Sender;
        QTest::newRow("sender deferred")
            << QJsonObject{{"mail_from_reply", "451 4.3.2 try again later"}} << a << Kind::Temporary
            << QStringList() << QStringList() << QStringList() << "451" << Stage::Sender;
        // The stage records which reply refused: the DATA command itself here, and the reply after
        // the message text in the next two rows.
        QTest::newRow("DATA refused")
            << QJsonObject{{"data_reply", "554 5.5.1 no valid data"}} << a << Kind::MessageRefused
            << QStringList() << QStringList() << QStringList() << "554" << Stage::Data;
        QTest::newRow("text refused")
            << QJsonObject{{"message_reply", "554 5.7.1 spam"}} << a << Kind::MessageRefused
            << QStringList() << QStringList() << QStringList() << "554" << Stage::Text;
        QTest::newRow("text deferred")
            << QJsonObject{{"message_reply", "451 4.7.1 greylisted"}} << a << Kind::Temporary
            << QStringList() << QStringList() << QStringList() << "451" << Stage::Text;
        // The test message carries a 4000-byte attachment, so it exceeds the 2000-byte limit. It
        // is refused with 552 at Stage::Size.
        QTest::newRow("over the server's size")
            << QJsonObject{{"size_limit", 2000}} << a << Kind::MessageRefused << QStringList()
            << QStringList() << QStringList() << "552" << Stage::Size;
        // The server keeps the text but closes the connection before replying. The sender cannot
        // know the result, so the kind is OutcomeUnknown with no reply, yet the drop holds one
        // message.
        QTest::newRow("connection dropped after the text")
            << QJsonObject{{"drop_after_text", true}} << a << Kind::OutcomeUnknown << QStringList()
            << QStringList() << QStringList() << "" << Stage::None;
    }
    void eachAnswerHasItsKind() {
        QFETCH(QJsonObject, steering);
        QFETCH(QStringList, recipients);
        QFETCH(Kind, kind);
        control->set(steering);
        const MailDrop drop(smtp->mailDir);
        // 4000 bytes is above the 2000 size_limit row. The rendered bytes are kept so that the
        // stored raw message can be compared with exactly what was sent.
        const QByteArray bytes = message(QByteArray(4000, 'x'));
        SmtpSender sender(server());
        const SmtpOutcome outcome = sender.send("segreteria@zelva.example", recipients, bytes);
        QCOMPARE(outcome.kind, kind);
        QTEST(outcome.delivered, "delivered");
        QTEST(addresses(outcome.refused), "refused");
        QTEST(addresses(outcome.deferred), "deferred");
        QFETCH(QString, reply);
        QCOMPARE(outcome.reply.left(3), reply);
        QTEST(outcome.stage, "stage");
        // The server keeps what it took, and what it took before dropping the line.
        const QList<MailDrop::Message> stored = drop.newMessages();
        // Delivered and OutcomeUnknown are the only kinds after which the server stored the text.
        // For example, "connection dropped after the text" expects one stored message and an empty
        // reply.
        const bool kept = kind == Kind::Delivered || kind == Kind::OutcomeUnknown;
        QCOMPARE(stored.size(), kept ? 1 : 0);
        if (kind == Kind::Delivered) {
            QCOMPARE(stored[0].recipients, outcome.delivered);
            QCOMPARE(stored[0].mailFrom, QString("segreteria@zelva.example"));
            QCOMPARE(stored[0].raw, bytes);
        }
    }

    // announcedSize is empty until connect. After connect it carries the SIZE the server
    // announced, taken here from the steered size_limit.
    void greetingTellsTheLargestMessage() {
        control->set({{"size_limit", 123456}});
        SmtpSender sender(server());
        QVERIFY(!sender.announcedSize());
        sender.connect();
        QCOMPARE(sender.announcedSize(), std::optional<qint64>(123456));
    }

    // One TLS handshake and login for a whole run; a connection the server dropped or that
    // a refusal closed is replaced by the next message, which still goes out.
    void oneConnectionCarriesManyMessages() {
        // Built before the first send, so the eight messages counted below are those of this test.
        const MailDrop drop(smtp->mailDir);
        SmtpSender sender(server());
        sender.connect();
        const auto send = [&](const QString& to) {
            return sender.send("segreteria@zelva.example", {to}, message()).kind;
        };
        // These five go out on the connection opened by connect(), with no new handshake or login.
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(send(QString("socio%1@example.org").arg(i)), Kind::Delivered);
        // The refusal closes that connection. socio6 then needs a new one and is still delivered.
        QCOMPARE(send("rifiutato@example.org"), Kind::RecipientRefused);
        QCOMPARE(send("socio6@example.org"), Kind::Delivered);
        // The server takes socio7's text and drops the line, so it is stored but reported as
        // OutcomeUnknown. socio8 must open a third connection.
        control->set({{"drop_after_text", true}});
        QCOMPARE(send("socio7@example.org"), Kind::OutcomeUnknown);
        QCOMPARE(send("socio8@example.org"), Kind::Delivered);

        QList<int> connections;
        for (const MailDrop::Message& m : drop.newMessages())
            connections << m.connection;
        // Eight stored: socio1–5, socio6, socio7 (kept before the drop) and socio8. The refused
        // recipient is not stored.
        QCOMPARE(connections.size(), 8);
        QCOMPARE(connections.mid(0, 5), QList<int>(5, connections[0]));
        // Three distinct connection numbers: one for the first five, one for socio6 and socio7,
        // and one for socio8.
        QCOMPARE(QSet<int>(connections.cbegin(), connections.cend()).size(), 3);
    }

    void starttlsOnAnyOtherPort() {
        const MailDrop drop(smtp->mailDir);
        const SmtpOutcome outcome =
            SmtpSender(starttlsServer())
                .send("segreteria@zelva.example", {"a@example.org"}, message());
        QCOMPARE(outcome.kind, Kind::Delivered);
        // recipients() of the drop shows the one message arrived over the STARTTLS port.
        QCOMPARE(drop.recipients(), QStringList{"a@example.org"});
    }

    // port: empty keeps the server's own port, "closed" takes a port that was free a moment ago,
    // "starttls" takes the STARTTLS port, and any other text is used as the port verbatim.
    // expected lists substrings that must all appear in the error message.
    void serverThatCannotBeUsed_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("implicitTls");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<bool>("trustCertificate");
        QTest::addColumn<QJsonObject>("steering");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("wrong password") << "" << true << false << true << QJsonObject()
                                        << QStringList{"non ha accettato nome utente e password"};
        QTest::newRow("untrusted certificate")
            << "" << true << true << false << QJsonObject() << QStringList{"certificato"};
        QTest::newRow("nobody listening") << "closed" << true << true << true << QJsonObject()
                                          << QStringList{"non accetta la connessione"};
        QTest::newRow("port not a number") << "46S" << true << true << true << QJsonObject()
                                           << QStringList{"non è un numero valido"};
        QTest::newRow("TLS start refused")
            << "starttls" << false << true << true
            << QJsonObject{{"starttls_reply", "454 4.7.0 TLS not available"}}
            << QStringList{"non ha avviato la connessione cifrata (STARTTLS) sulla porta",
                           "587 per STARTTLS, 465 per SSL/TLS"};
        // implicitTls is true, but the port expects plain SMTP followed by STARTTLS. The error has
        // to point to port 587.
        QTest::newRow("TLS from the first byte on a STARTTLS port")
            << "starttls" << true << true << true << QJsonObject()
            << QStringList{"connessione cifrata (TLS)", "se il provider indica STARTTLS, usa "
                                                        "la porta 587"};
        QTest::newRow("untrusted certificate after STARTTLS")
            << "starttls" << false << true << false << QJsonObject() << QStringList{"certificato"};
    }
    void serverThatCannotBeUsed() {
        QFETCH(QString, port);
        QFETCH(bool, implicitTls);
        QFETCH(bool, rightPassword);
        QFETCH(bool, trustCertificate);
        QFETCH(QJsonObject, steering);
        control->set(steering);
        SmtpServer s = server();
        s.implicitTls = implicitTls;
        // Listens on an ephemeral localhost port, notes its number and closes it, so the sender
        // tries a port where nothing was listening a moment before.
        if (port == "closed") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            s.port = QString::number(probe.serverPort());
            probe.close();
        } else if (port == "starttls") {
            s.port = QString::number(smtp->starttlsPort);
        } else if (!port.isEmpty()) {
            s.port = port;
        }
        // The wrong password contains the real one, so the check below also catches an error
        // message that echoes the password that was tried.
        if (!rightPassword)
            s.password = "sbagliata-" + smtp->password;
        // With the CA file cleared, the rows expect an error mentioning "certificato", both with
        // implicit TLS and after STARTTLS.
        if (!trustCertificate)
            s.caFile.clear();
        const MailDrop drop(smtp->mailDir);
        try {
            // A send that returns instead of throwing is a failure. Only SmtpError is caught, so
            // any other exception escapes the test.
            SmtpSender(s).send("segreteria@zelva.example", {"a@example.org"}, message());
            QFAIL("the send did not fail");
        } catch (const SmtpError& e) {
            QFETCH(QStringList, expected);
            for (const QString& part : expected)
                QVERIFY2(e.message().contains(part), qPrintable(e.message()));
            QVERIFY(!e.message().contains(smtp->password));
        }
        // However the send failed, no message reached the server.
        QVERIFY(drop.newMessages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSmtpSender)
#include "tst_smtpsender.moc"
