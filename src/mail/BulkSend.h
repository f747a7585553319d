#pragma once

#include "MimeMessage.h"
#include "SendJournal.h"
#include "SmtpSender.h"

#include <functional>
#include <optional>

// What a one-by-one send tells its window as it goes.
struct SendHooks {
    // Before each message: its recipient's place in the list (from 1) and the list's length.
    std::function<void(int place, int total)> beforeMessage;
    // A recipient's outcome as the journal records it (sent, failed or unknown), with the
    // server's reply when it refused.
    std::function<void(const QString& address, SendJournal::Outcome outcome, const QString& reply)>
        recorded;
    // Asked before each message: true ends the send there (the rest stays untried).
    std::function<bool()> stopRequested;
};

namespace BulkSend {

// The one-by-one send: a message of its own to every recipient the journal has not tried
// yet, in list order, over the sender's one connection, each outcome recorded as it happens.
// A recipient the server refuses (5xx) fails and the send goes on; one whose message may
// have arrived (the connection broke after the text) is recorded as unknown, never tried
// again, and the send goes on. When the server refuses the sender or the message, or
// refuses for now (4xx), the send ends there and that outcome is returned, the recipient
// left untried; none when the list was gone through or a stop was requested. Throws
// SmtpError when the server cannot be reached or used, the recipient left untried.
std::optional<SmtpOutcome> oneByOne(SmtpSender& smtp, const MailSender& sender,
                                    const MimeMessage& message, SendJournal& journal,
                                    const SendHooks& hooks);

// The quick send: one message with every recipient in blind copy. Throws SmtpError.
SmtpOutcome quick(SmtpSender& smtp, const MailSender& sender, const MimeMessage& message,
                  const QStringList& recipients);

} // namespace BulkSend
