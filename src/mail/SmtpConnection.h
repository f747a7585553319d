#pragma once

#include "SmtpServer.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

class SmtpTranscript;

// The connection to one SMTP server, through libcurl, kept open from one exchange to the
// next: the TLS handshake and the login happen once, and every later message goes over
// the same authenticated connection while it lasts. When it has gone (the server closed
// it), the next exchange opens a new one by itself. TLS is required either way, from the
// first byte or through STARTTLS, the server's certificate verified (chain and host name).
// Each exchange runs on libcurl's multi interface in short slices, calling whileWaiting
// between them, so that the windows stay alive on the one user-interface thread.
class SmtpConnection {
public:
    static constexpr long kConnectTimeoutSeconds = 30;
    static constexpr long kReplyTimeoutSeconds = 60;
    static constexpr int kWaitSliceMs = 30;

    // Throws SmtpError for a port that is not a number from 1 to 65535.
    explicit SmtpConnection(SmtpServer server);
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    // How one exchange ended, as libcurl saw it.
    struct Exchange {
        bool succeeded = false;
        // It opened a connection of its own rather than using the one left open.
        bool newConnection = false;
        // For the operator, when it did not succeed: what failed, naming the server.
        QString failure;
    };

    // Connects and logs in unless a connection is open, then NOOP.
    Exchange noop(SmtpTranscript& transcript);
    // One mail transaction: MAIL FROM, RCPT TO for each recipient (a refused one does not
    // stop the others), DATA and the message. fresh: on a new connection, not the one left
    // open.
    Exchange transaction(const QByteArray& from, const QList<QByteArray>& recipients,
                         const QByteArray& message, SmtpTranscript& transcript, bool fresh);

    const SmtpServer& server() const { return m_server; }
    std::function<void()> whileWaiting;

private:
    struct Handles;
    void setConnectionOptions();
    Exchange run(SmtpTranscript& transcript);
    QString failureText(int code) const;

    SmtpServer m_server;
    int m_port = 0;
    std::unique_ptr<Handles> m_handles;
};
