#include "MailDrop.h"
#include "mail/MimeMessage.h"
#include "mail/SmtpSender.h"
#include "support/TestServers.h"

#include <QTcpServer>
#include <QTest>

// One SMTP conversation against the real test server (implicit TLS, AUTH).
class TestSmtpSender : public QObject {
    Q_OBJECT

    std::optional<TestServers::Smtp> smtp;

    SmtpServer server() const {
        return {smtp->host, QString::number(smtp->port), smtp->user, smtp->password, smtp->caFile};
    }
    static QByteArray message() {
        return MimeMessage({"segreteria@zelva.example", "Segreteria"},
                           {"Prova", "<p>Ciao</p>\r\n", "a.txt", "allegato\r\n.\r\n"})
            .render(QDateTime::currentDateTime());
    }

private slots:
    void init() { ZELVANO_REQUIRE_SERVER_INTO(smtp, smtp, "SMTP"); }

    void deliversTheBytesToEveryRecipient() {
        const MailDrop drop(smtp->mailDir);
        const QByteArray bytes = message();
        const SmtpDelivery d = SmtpSender(server()).send(
            "segreteria@zelva.example",
            {"a@example.org", "rifiutato.b@example.org", "c@example.org"}, bytes);
        QCOMPARE(d.accepted, QStringList({"a@example.org", "c@example.org"}));
        QCOMPARE(d.refused.size(), 1);
        QCOMPARE(d.refused[0].address, QString("rifiutato.b@example.org"));
        QVERIFY(d.refused[0].reply.startsWith("550"));
        const QList<MailDrop::Message> stored = drop.newMessages();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].recipients, QStringList({"a@example.org", "c@example.org"}));
        QCOMPARE(stored[0].mailFrom, QString("segreteria@zelva.example"));
        QCOMPARE(stored[0].raw, bytes);
    }

    void everyRecipientRefusedIsNoFailureOfTheServer() {
        const MailDrop drop(smtp->mailDir);
        const SmtpDelivery d = SmtpSender(server()).send(
            "segreteria@zelva.example", {"rifiutato@example.org", "a b@example.org"}, message());
        QVERIFY(d.accepted.isEmpty());
        QCOMPARE(d.refused.size(), 2);
        QVERIFY(drop.newMessages().isEmpty());
    }

    void serverThatCannotBeUsed_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<bool>("trustCertificate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password")
            << "" << false << true << "non ha accettato nome utente e password";
        QTest::newRow("untrusted certificate") << "" << true << false << "certificato";
        QTest::newRow("nobody listening")
            << "closed" << true << true << "non accetta la connessione";
        QTest::newRow("port not a number") << "46S" << true << true << "non è un numero valido";
    }
    void serverThatCannotBeUsed() {
        QFETCH(QString, port);
        QFETCH(bool, rightPassword);
        QFETCH(bool, trustCertificate);
        SmtpServer s = server();
        if (port == "closed") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            s.port = QString::number(probe.serverPort());
            probe.close();
        } else if (!port.isEmpty()) {
            s.port = port;
        }
        if (!rightPassword)
            s.password = "sbagliata-" + smtp->password;
        if (!trustCertificate)
            s.caFile.clear();
        const MailDrop drop(smtp->mailDir);
        try {
            SmtpSender(s).send("segreteria@zelva.example", {"a@example.org"}, message());
            QFAIL("the send did not fail");
        } catch (const SmtpError& e) {
            QFETCH(QString, expected);
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            QVERIFY(!e.message().contains(smtp->password));
            QVERIFY(!e.outcomeUnknown());
        }
        QVERIFY(drop.newMessages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSmtpSender)
#include "tst_smtpsender.moc"
