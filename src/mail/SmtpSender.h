#pragma once

#include "SmtpOutcome.h"
#include "SmtpServer.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SmtpConnection;

// Sends messages through the active account's SMTP server, all over one authenticated
// connection while it lasts (see SmtpConnection), and tells what became of each.
class SmtpSender {
public:
    explicit SmtpSender(SmtpServer server);
    ~SmtpSender();

    // Connects and logs in, to learn before anything is sent that the server can be used and
    // how large a message it takes. Throws SmtpError.
    void connect();
    // The largest message the server takes, as its greeting said: none when it did not say,
    // 0 when it said there is no limit.
    std::optional<qint64> announcedSize() const { return m_announcedSize; }

    // Hands the message to the server for the recipients; texts that cannot be an envelope
    // address come back refused without being tried. Throws SmtpError when the server cannot
    // be reached or used before the message's text went out: nothing was sent then.
    SmtpOutcome send(const QString& envelopeFrom, const QStringList& recipients,
                     const QByteArray& message);

    // Called every few milliseconds while waiting on the network, so that the windows stay
    // alive during a long conversation.
    std::function<void()> whileWaiting;

    // True for a text that can stand in an SMTP envelope: printable ASCII without blanks,
    // angle brackets or commas, one "@".
    static bool isEnvelopeAddress(const QString& address);

private:
    SmtpOutcome transact(const QString& envelopeFrom, const QStringList& envelope,
                         const QByteArray& message);
    void noteGreeting(const SmtpTranscript& transcript);

    std::unique_ptr<SmtpConnection> m_connection;
    std::optional<qint64> m_announcedSize;
};
