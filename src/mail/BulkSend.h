#pragma once

#include "MimeMessage.h"
#include "SmtpSender.h"

#include <functional>

class SendJournal;

// What a send tells its window as it goes.
struct SendHooks {
    // Before each message: its recipient's place in the list (from 1) and the list's length.
    std::function<void(int place, int total)> beforeMessage;
    std::function<void(const QString& address)> sent;
    // The server refused the address.
    std::function<void(const QString& address, const QString& reason)> failed;
    // Asked before each message: true ends the send there (the rest stays untried).
    std::function<bool()> stopRequested;
    std::function<void()> whileWaiting;
};

namespace BulkSend {

// The one-by-one send: a message of its own, over a connection of its own, to every
// recipient the journal has not tried yet, in list order, each outcome recorded as it
// happens. Throws SmtpError when the server cannot be reached or used; the recipients not
// reached stay untried in the journal, except the one whose message was on its way when the
// connection broke: it counts as failed, so that a resumed send cannot reach it twice.
void oneByOne(const SmtpServer& server, const MailSender& sender, const MailContent& content,
              SendJournal& journal, const SendHooks& hooks);

// The quick send: one message with every recipient in blind copy. Throws SmtpError.
SmtpDelivery quick(const SmtpServer& server, const MailSender& sender, const MailContent& content,
                   const QStringList& recipients, const std::function<void()>& whileWaiting);

} // namespace BulkSend
