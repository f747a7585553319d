#pragma once

#include "SmtpTranscript.h"
#include "common/AppError.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

// Where and as whom mail is sent: the active account's server and login.
struct SmtpServer {
    QString host;
    QString port; // decimal text, as typed in the account
    QString user;
    QString password;
    QString caFile; // trusted authorities for a private server; empty: the system's own
};

struct SmtpDelivery {
    QStringList accepted;
    QList<SmtpTranscript::Refusal> refused;
};

// The server could not be reached or used: connection, TLS, login, a broken conversation,
// a port that is not a number. The text names the server, never the password.
class SmtpError : public AppError {
public:
    explicit SmtpError(QString message, bool outcomeUnknown = false)
        : AppError(std::move(message)), m_outcomeUnknown(outcomeUnknown) {}
    // The message's text had gone out when the connection broke: it may have been delivered.
    bool outcomeUnknown() const { return m_outcomeUnknown; }

private:
    bool m_outcomeUnknown;
};

// One SMTP connection per call, on libcurl: TLS from the first byte (as on port 465) with the
// server's certificate verified (chain and host name), the client's default login method,
// the envelope, the message, QUIT. Nothing is shared between calls: each has its own
// handles, connection and TLS session.
class SmtpSender {
public:
    static constexpr long kConnectTimeoutSeconds = 30;
    static constexpr long kReplyTimeoutSeconds = 60;
    static constexpr int kWaitSliceMs = 30;

    explicit SmtpSender(SmtpServer server);

    // Hands the message to the server for every recipient. Recipients the server refuses,
    // and texts that cannot be an envelope address, come back as refused; the others as
    // accepted. Throws SmtpError when the server cannot be reached or used.
    SmtpDelivery send(const QString& envelopeFrom, const QStringList& recipients,
                      const QByteArray& message) const;

    // Called every kWaitSliceMs or so while waiting on the network, so that the windows
    // stay alive during a long conversation.
    std::function<void()> whileWaiting;

    // True for a text that can stand in an SMTP envelope: printable ASCII without blanks,
    // angle brackets or commas, one "@".
    static bool isEnvelopeAddress(const QString& address);

private:
    SmtpServer m_server;
};
