#pragma once

#include "SmtpTranscript.h"

#include <QStringList>
#include <optional>

// What became of one message handed to an SMTP server.
struct SmtpOutcome {
    enum class Kind {
        // The server took the message for the recipients in delivered (others may have been
        // refused one by one).
        Delivered,
        // Every recipient was refused for good (5xx to RCPT, or no usable address).
        RecipientRefused,
        // The server refused the sender or the message for good (5xx to MAIL FROM, DATA or
        // the end of the text): no recipient got it, and none will while that lasts.
        MessageRefused,
        // The server refused for now (4xx): nobody got the message; try again later.
        Temporary,
        // The text went out and the conversation broke before the server's answer: the
        // message may have been delivered.
        OutcomeUnknown,
    };
    using Refusal = SmtpTranscript::Refusal;

    Kind kind = Kind::Delivered;
    QStringList delivered;
    // Recipients refused for good: 5xx to RCPT, or a text that cannot be an address.
    QList<Refusal> refused;
    // Recipients refused for now: 4xx to RCPT.
    QList<Refusal> deferred;
    // The server's reply that decided a refusal or a temporary failure; empty otherwise.
    QString reply;
    SmtpTranscript::Stage stage = SmtpTranscript::Stage::None;

    // The verdict on one conversation for the recipients in envelope: none when the
    // conversation tells nothing about the message (it broke before the text, or never
    // began: a failure of the connection, not a verdict). transferSucceeded: libcurl
    // reported the transfer done.
    static std::optional<SmtpOutcome> of(const SmtpTranscript& transcript,
                                         const QStringList& envelope, bool transferSucceeded);

    // What the server did, in words for the operator: "il server ha rifiutato il mittente
    // (553 ...)".
    QString description() const;
};
