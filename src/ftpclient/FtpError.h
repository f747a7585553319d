#pragma once

#include "common/AppError.h"

// A failed FTP operation. The message is Italian and never holds the password.
class FtpError : public AppError {
public:
    enum class Cause {
        Refused,   // the server answered the command with an error reply
        Transport, // no usable answer: connection, timeout, TLS, local file
        TlsMissing // TLS is required and the server does not offer it
    };

    FtpError(QString message, Cause cause) : AppError(std::move(message)), m_cause(cause) {}
    bool refusedByServer() const { return m_cause == Cause::Refused; }
    bool tlsMissing() const { return m_cause == Cause::TlsMissing; }
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};
