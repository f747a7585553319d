#pragma once

#include "common/AppError.h"

#include <QString>

// Where and as whom mail is sent: the active account's server and login.
struct SmtpServer {
    static constexpr int kImplicitTlsPort = 465;

    QString host;
    QString port; // decimal text, as typed in the account
    QString user;
    QString password;
    QString caFile; // trusted authorities for a private server; empty: the system's own
    // TLS from the first byte (as on port 465); otherwise the connection starts plain and
    // must turn to TLS with STARTTLS before anything else, the login included.
    bool implicitTls = false;
};

// The server could not be reached or used: connection, TLS, login, a conversation broken
// before the message's text went out, a port that is not a number. Nothing was sent. The
// text names the server, never the password.
class SmtpError : public AppError {
public:
    using AppError::AppError;
    // "Invio e-mail non riuscito: " + detail + ".".
    static SmtpError because(const QString& detail) {
        return SmtpError(QStringLiteral("Invio e-mail non riuscito: %1.").arg(detail));
    }
};
