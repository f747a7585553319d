// The SMTP reply reader: any trace of a conversation (lines beginning ">" are commands sent,
// the others replies received) gives a consistent reading and a verdict without crashing.
#include "mail/SmtpOutcome.h"

#include <QList>

namespace {

// A failed property traps, so the fuzzer records it as a crash.
void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SmtpTranscript transcript;
    // Splitting on '\n' keeps any '\r', and a trailing newline yields a final empty line, which is
    // passed on as a reply.
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith('>')) {
            // mid(1) strips the '>' marker before the command is recorded.
            transcript.commandSent(line.mid(1));
            continue;
        }
        transcript.replyReceived(line);
        if (const auto reply = SmtpReplyLine::parse(line)) {
            check(reply->code >= 200 && reply->code <= 599);
            // The code must equal the first three bytes as written, so "250-ok" passes but a
            // parsed code from a line like "+250" or "0250" would trap.
            check(QByteArray::number(reply->code) == line.left(3));
        }
    }
    check(!transcript.announcedSize() || *transcript.announcedSize() >= 0);
    // An unknown outcome excludes both an acceptance and a refusal text.
    check(!transcript.outcomeUnknown() ||
          (!transcript.messageAccepted() && transcript.messageRefusal().isEmpty()));
    // A refusal text is present exactly when a refusal stage is recorded.
    check(transcript.messageRefusal().isEmpty() ==
          (transcript.refusalStage() == SmtpTranscript::Stage::None));
    const QStringList envelope{QStringLiteral("a@example.org"), QStringLiteral("b@example.org")};
    if (const auto outcome = SmtpOutcome::of(transcript, envelope, false)) {
        check(outcome->kind != SmtpOutcome::Kind::Delivered || transcript.messageAccepted());
        // The sorted recipients can never outnumber the two envelope addresses plus the recipients
        // the transcript saw refused.
        check(outcome->delivered.size() + outcome->refused.size() + outcome->deferred.size() <=
              transcript.refusedRecipients().size() + envelope.size());
        check(!outcome->description().isEmpty());
    }
    return 0;
}
