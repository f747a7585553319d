/*
 * Turns what an SmtpTranscript recorded, together with libcurl's verdict, into one SmtpOutcome,
 * and puts it into words for the operator. of checks in order for an accepted message, a refused
 * message, every recipient refused and an unknown outcome; the first that holds decides, and when
 * none holds there is no verdict.
 */
#include "SmtpOutcome.h"

#include <QSet>

namespace {

using Kind = SmtpOutcome::Kind;
using Stage = SmtpTranscript::Stage;

bool anyTemporary(const QList<SmtpOutcome::Refusal>& refusals) {
    return std::any_of(refusals.cbegin(), refusals.cend(),
                       [](const SmtpOutcome::Refusal& r) { return r.temporary(); });
}

} // namespace

std::optional<SmtpOutcome> SmtpOutcome::of(const SmtpTranscript& transcript,
                                           const QStringList& envelope, bool transferSucceeded) {
    SmtpOutcome outcome;
    QSet<QString> turnedDown;
    // Each RCPT refusal goes under deferred or refused according to temporary(), and is remembered
    // for the checks below.
    for (const Refusal& r : transcript.refusedRecipients()) {
        (r.temporary() ? outcome.deferred : outcome.refused) << r;
        turnedDown.insert(r.address);
    }
    // Example: envelope a, b, c with b refused gives delivered a and c, with kind Delivered.
    if (transcript.messageAccepted() || transferSucceeded) {
        for (const QString& address : envelope) {
            if (!turnedDown.contains(address))
                outcome.delivered << address;
        }
        return outcome;
    }
    if (!transcript.messageRefusal().isEmpty()) {
        outcome.reply = transcript.messageRefusal();
        outcome.stage = transcript.refusalStage();
        // The reply is the trimmed status line, so its first character is the first digit of the
        // code: "452 ..." gives Temporary, and "554 ..." gives MessageRefused.
        outcome.kind = outcome.reply.startsWith(u'4') ? Kind::Temporary : Kind::MessageRefused;
        // Nobody got the message: the recipients the server had accepted stay to be tried.
        return outcome;
    }
    const bool everyoneTurnedDown =
        std::all_of(envelope.cbegin(), envelope.cend(),
                    [&](const QString& address) { return turnedDown.contains(address); });
    // The emptiness test is needed because all_of holds for an empty envelope; with a non-empty
    // envelope the refusal list cannot be empty, so constLast always has a refusal to read.
    if (!envelope.isEmpty() && everyoneTurnedDown) {
        outcome.kind =
            anyTemporary(transcript.refusedRecipients()) ? Kind::Temporary : Kind::RecipientRefused;
        outcome.reply = transcript.refusedRecipients().constLast().reply;
        return outcome;
    }
    if (transcript.outcomeUnknown()) {
        outcome.kind = Kind::OutcomeUnknown;
        outcome.refused.clear();
        outcome.deferred.clear();
        return outcome;
    }
    // Reached when the text never went out and nothing was refused; transact then retries or
    // throws, as for a failed connection.
    return std::nullopt;
}

QString SmtpOutcome::description() const {
    QString what;
    switch (kind) {
    case Kind::Delivered:
        return QStringLiteral("il server ha accettato il messaggio");
    case Kind::OutcomeUnknown:
        return QStringLiteral("la connessione con il server si è interrotta dopo l'invio del "
                              "testo, prima della sua risposta: il messaggio potrebbe essere "
                              "stato recapitato");
    case Kind::RecipientRefused:
        what = QStringLiteral("il server ha rifiutato il destinatario");
        break;
    case Kind::MessageRefused:
        what = stage == Stage::Sender ? QStringLiteral("il server ha rifiutato il mittente")
               : stage == Stage::Size ? QStringLiteral("il server ha rifiutato il messaggio "
                                                       "perché troppo grande")
                                      : QStringLiteral("il server ha rifiutato il messaggio");
        break;
    case Kind::Temporary:
        what = QStringLiteral("il server ha rifiutato l'invio per ora, con un errore temporaneo");
        break;
    }
    return reply.isEmpty() ? what : what + QStringLiteral(" (") + reply + u')';
}
