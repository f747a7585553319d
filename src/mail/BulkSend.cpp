/*
 * Sends one rendered message to a list of recipients in one of two ways. oneByOne sends one
 * message per recipient and writes each outcome to a SendJournal as it happens, while quick sends
 * once with all recipients. oneByOne walks the journal's untried indices and marks each one under
 * way before its send. After the send it records the outcome that recordedAs chooses, or untried,
 * and that choice also decides whether the send goes on or ends and returns the outcome.
 */
#include "BulkSend.h"

#include "common/Clock.h"

namespace BulkSend {

namespace {

using Kind = SmtpOutcome::Kind;
using Outcome = SendJournal::Outcome;

// How the journal records a recipient's outcome; none when the send must stop there.
std::optional<Outcome> recordedAs(Kind kind) {
    switch (kind) {
    case Kind::Delivered:
        return Outcome::Sent;
    case Kind::RecipientRefused:
        return Outcome::Failed;
    case Kind::OutcomeUnknown:
        return Outcome::Unknown;
    case Kind::MessageRefused:
    case Kind::Temporary:
        break;
    }
    return std::nullopt;
}

// The server's reply about the single recipient of a message.
QString replyOf(const SmtpOutcome& outcome) {
    if (!outcome.refused.isEmpty())
        return outcome.refused.constFirst().reply;
    return outcome.reply;
}

} // namespace

std::optional<SmtpOutcome> oneByOne(SmtpSender& smtp, const MailSender& sender,
                                    const MimeMessage& message, SendJournal& journal,
                                    const SendHooks& hooks) {
    // Places run from 1, so index 0 is reported as place 1 of total.
    const int total = int(journal.recipients().size());
    for (const int index : journal.untried()) {
        if (hooks.stopRequested && hooks.stopRequested())
            return std::nullopt;
        const QString& address = journal.recipients()[index];
        if (hooks.beforeMessage)
            hooks.beforeMessage(index + 1, total);
        journal.underWay(index);
        SmtpOutcome outcome;
        try {
            // The message is rendered anew for each recipient with the current time.
            outcome = smtp.send(sender.address, {address}, message.render(Clock::now()));
        } catch (const SmtpError&) {
            // Nothing went out: tried again when the send is resumed.
            journal.record(index, Outcome::Untried);
            throw;
        }
        const std::optional<Outcome> recorded = recordedAs(outcome.kind);
        // A refused message or a 4xx reply puts the recipient back to untried before the outcome
        // is returned, so a resumed send tries it again.
        journal.record(index, recorded.value_or(Outcome::Untried));
        if (!recorded)
            return outcome;
        if (hooks.recorded)
            hooks.recorded(address, *recorded, replyOf(outcome));
    }
    return std::nullopt;
}

SmtpOutcome quick(SmtpSender& smtp, const MailSender& sender, const MimeMessage& message,
                  const QStringList& recipients) {
    return smtp.send(sender.address, recipients, message.render(Clock::now()));
}

} // namespace BulkSend
