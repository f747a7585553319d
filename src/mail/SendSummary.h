#pragma once

#include "SmtpOutcome.h"

// The one box a send ends with when it has something to tell: why it stopped, which
// recipients the server refused, whose outcome is unknown and how many are left for
// "Riprendi invio". A send that went through for everyone ends without a box.
namespace SendSummary {

// Refused recipients named one by one; the others counted.
inline constexpr int kRefusalsShown = 10;

struct Facts {
    QString stopReason; // a sentence; empty when the send went through the list
    QList<SmtpOutcome::Refusal> refusals;
    int unknown = 0;
    int untried = 0; // recipients a resumed send will reach
};

// "Errore d invio: " and a line for each fact; empty when there is nothing to tell.
QString text(const Facts& facts);

} // namespace SendSummary
