/*
 * Handles the member card's one-click actions on the current ISC row: fixed values for sex and the
 * paying flag, generating or clearing web credentials, clearing the teacher card, an e-mail check
 * and the lower-casing of every shown address. The credential and teacher-card actions first call
 * requireMembers, then ask the Prompter for confirmation, and only then call saveMemberValues. The
 * lower-casing walk edits rows row by row and ends with SaveISC.
 */
#include "QuickActions.h"

#include "MemberCardSave.h"
#include "QuickActionCredentials.h"
#include "common/EmailAddress.h"
#include "data/DataModule.h"
#include "common/Prompter.h"

namespace {

// The title shared by the questions that clear the credentials and the teacher card.
const QString kConfirmChange = QStringLiteral("Zelva: conferma modifiche");

} // namespace

QuickActions::QuickActions(DataModule& dm, Prompter& prompter) : m_dm(dm), m_prompter(prompter) {}

QString QuickActions::displayName(const Dataset& members) {
    // If either field is null, the generic phrase replaces the name, so no half name made of the
    // surname and a blank is shown.
    if (members.isNull(QStringLiteral("COGN")) || members.isNull(QStringLiteral("NOME")))
        return QStringLiteral("iscritto selezionato");
    return members.text(QStringLiteral("COGN")) + u' ' + members.text(QStringLiteral("NOME"));
}

bool QuickActions::requireMembers(const QString& text) {
    if (hasCurrentMember(m_dm))
        return true;
    // Returning false lets each caller stop before its confirmation question.
    m_prompter.message(text);
    return false;
}

void QuickActions::bSexMClick() {
    saveMemberValues(m_dm, {{QStringLiteral("SESSO"), QStringLiteral("M")}});
}

void QuickActions::bSexFClick() {
    saveMemberValues(m_dm, {{QStringLiteral("SESSO"), QStringLiteral("F")}});
}

void QuickActions::bPaganteSIClick() {
    saveMemberValues(m_dm, {{QStringLiteral("PAGANTE"), QStringLiteral("SI")}});
}

void QuickActions::bPaganteNOClick() {
    saveMemberValues(m_dm, {{QStringLiteral("PAGANTE"), QStringLiteral("NO")}});
}

void QuickActions::bPaganteNullClick() {
    // An empty QVariant passes the field as null, which is neither SI nor NO.
    saveMemberValues(m_dm, {{QStringLiteral("PAGANTE"), QVariant()}});
}

void QuickActions::bGeneraCredenzialiClick() {
    if (!requireMembers(QStringLiteral(
            "Impossibile generare le credenziali: gli iscritti non sono ancora stati inseriti.")))
        return;
    // Declining leaves any existing credentials untouched; the N.B. warns that they will be
    // overwritten.
    if (!m_prompter.question(QStringLiteral("Zelva: conferma inserimento nuove credenziali"),
                             QStringLiteral("Generare nuove credenziali per ") +
                                 displayName(m_dm.ISC) +
                                 QStringLiteral(" ?\n\r\n\rN.B. Eventuali credenziali già "
                                                "inserite verranno sovrascritte.")))
        return;
    // The ID supplies the user name's leading digits; toLongLong gives 0 for a null or non-numeric
    // ID.
    const qint64 id = m_dm.ISC.value(QStringLiteral("ID")).toLongLong();
    // Both fields go in one saveMemberValues call, so the user name and the password are written
    // together.
    saveMemberValues(m_dm, {{QStringLiteral("USN"), QuickActionCredentials::newUserName(id)},
                            {QStringLiteral("PSW"), QuickActionCredentials::newPassword()}});
}

void QuickActions::bCancellaCredenzialiClick() {
    if (!requireMembers(QStringLiteral(
            "Impossibile cancellare le credenziali: gli iscritti non sono ancora stati inseriti.")))
        return;
    if (!m_prompter.question(kConfirmChange, QStringLiteral("Cancellare le credenziali di ") +
                                                 displayName(m_dm.ISC) + QStringLiteral(" ?")))
        return;
    saveMemberValues(m_dm,
                     {{QStringLiteral("USN"), QVariant()}, {QStringLiteral("PSW"), QVariant()}});
}

void QuickActions::bCancCartaDocClick() {
    if (!requireMembers(QStringLiteral("Impossibile cancellare il campo Carta Docente: gli "
                                       "iscritti non sono ancora stati inseriti.")))
        return;
    if (!m_prompter.question(kConfirmChange,
                             QStringLiteral("Cancellare il campo Carta Docente di ") +
                                 displayName(m_dm.ISC) + QStringLiteral(" ?")))
        return;
    saveMemberValues(m_dm, {{QStringLiteral("CARTADOC"), QVariant()}});
}

void QuickActions::bVerificaMailClick(const QString& address) {
    // Only reports the result; the address is neither changed nor saved.
    m_prompter.message(IsValidEmail(address)
                           ? QStringLiteral("L'indirizzo e-mail è formalmente corretto.")
                           : QStringLiteral("L'indirizzo e-mail non è corretto."));
}

void QuickActions::bLowercaseEmailClick() {
    Dataset& members = m_dm.ISC;
    // Without a current member, both the walk and the save are skipped.
    if (!hasCurrentMember(m_dm))
        return;
    const QString email = QStringLiteral("EMAIL");
    {
        // Held only for the walk; its block closes before SaveISC runs.
        const ControlsDisabled quiet(members);
        // Moving to the next row posts the change of the previous one.
        for (members.first(); !members.eof(); members.next()) {
            const QString address = members.text(email);
            // Null, invalid or already lower-case addresses are skipped, so those rows never enter
            // edit mode.
            if (members.isNull(email) || !IsValidEmail(address) || address == address.toLower())
                continue;
            members.edit();
            members.setValue(email, address.toLower());
        }
    }
    // Posts the last edited row, which no further next() has written.
    m_dm.SaveISC();
}
