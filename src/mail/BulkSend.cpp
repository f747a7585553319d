#include "BulkSend.h"

#include "SendJournal.h"
#include "common/Clock.h"

namespace BulkSend {

void oneByOne(const SmtpServer& server, const MailSender& sender, const MailContent& content,
              SendJournal& journal, const SendHooks& hooks) {
    const MimeMessage message(sender, content);
    SmtpSender smtp(server);
    smtp.whileWaiting = hooks.whileWaiting;
    const int total = int(journal.recipients().size());
    for (const int index : journal.untried()) {
        if (hooks.stopRequested && hooks.stopRequested())
            return;
        const QString& address = journal.recipients()[index];
        if (hooks.beforeMessage)
            hooks.beforeMessage(index + 1, total);
        SmtpDelivery delivery;
        journal.underWay(index);
        try {
            delivery = smtp.send(sender.address, {address}, message.render(Clock::now()));
        } catch (const SmtpError& e) {
            // Never sent again when it may have arrived; tried again when nothing went out.
            journal.record(index, e.outcomeUnknown() ? SendJournal::Outcome::Failed
                                                     : SendJournal::Outcome::Untried);
            throw;
        }
        if (!delivery.accepted.isEmpty()) {
            journal.record(index, SendJournal::Outcome::Sent);
            if (hooks.sent)
                hooks.sent(address);
        } else {
            journal.record(index, SendJournal::Outcome::Failed);
            if (hooks.failed)
                hooks.failed(address, delivery.refused.value(0).reply);
        }
    }
}

SmtpDelivery quick(const SmtpServer& server, const MailSender& sender, const MailContent& content,
                   const QStringList& recipients, const std::function<void()>& whileWaiting) {
    SmtpSender smtp(server);
    smtp.whileWaiting = whileWaiting;
    return smtp.send(sender.address, recipients, MimeMessage(sender, content).render(Clock::now()));
}

} // namespace BulkSend
