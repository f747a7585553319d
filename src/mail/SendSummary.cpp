/*
 * Builds the text of the box that ends a send from the Facts gathered: the stop reason, the
 * refused recipients, the unknown outcomes and the recipients left untried, in that order, with
 * one part per line.
 */
#include "SendSummary.h"

namespace SendSummary {

namespace {

QString refusalList(const QList<SmtpOutcome::Refusal>& refused) {
    QStringList lines;
    // At most kRefusalsShown are named; with 13 refused, 10 lines follow and then "... e altri 3."
    for (qsizetype i = 0; i < refused.size() && i < kRefusalsShown; ++i)
        lines << refused[i].address + QStringLiteral(": ") + refused[i].reply;
    if (refused.size() > kRefusalsShown)
        lines << QStringLiteral("... e altri %1.").arg(refused.size() - kRefusalsShown);
    return QStringLiteral("Il server ha rifiutato %1 destinatari:\n").arg(refused.size()) +
           lines.join(u'\n');
}

} // namespace

QString text(const Facts& facts) {
    QStringList parts;
    if (!facts.stopReason.isEmpty())
        parts << facts.stopReason;
    if (!facts.refusals.isEmpty())
        parts << refusalList(facts.refusals);
    if (facts.unknown > 0)
        parts << QStringLiteral("Esito sconosciuto per %1 destinatari: la connessione con il "
                                "server si è interrotta dopo l'invio del testo, prima della "
                                "risposta, e l'e-mail potrebbe essere arrivata. Prima di "
                                "inviarla di nuovo, verifica con i destinatari.")
                     .arg(facts.unknown);
    if (facts.untried > 0)
        parts << QStringLiteral("%1 iscritti non sono ancora stati raggiunti: \"Riprendi "
                                "invio\" continua l'invio quando il problema è risolto.")
                     .arg(facts.untried);
    // When there is nothing to tell, the result is an empty string with no heading, so no box is
    // shown.
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Errore d invio: \n") + parts.join(u'\n');
}

} // namespace SendSummary
