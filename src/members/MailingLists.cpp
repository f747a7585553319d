/*
 * Carries out the list page's edits on the current member and on the list names. labelColumn turns
 * a list number into its column and throws for numbers outside 1..8; nameColumn, assign,
 * removeMember and removeLabelFromEveryone all get their column through it, so a bad number stops
 * them before any data is touched. assign and removeMember write one column through
 * saveMemberValues. removeLabelFromEveryone clears a label across the whole table after a
 * question. saveNames posts the current LISTEDES row and saves the table.
 */
#include "MailingLists.h"

#include "MemberCardSave.h"
#include "common/AppError.h"
#include "data/DataModule.h"
#include "common/Prompter.h"

MailingLists::MailingLists(DataModule& dm, Prompter& prompter) : m_dm(dm), m_prompter(prompter) {}

QString MailingLists::labelColumn(int k) {
    // The names come from this fixed table, and k is checked before indexing: k = 3 gives "L3",
    // while k = 0 or k = 9 throws AppError.
    static const QString columns[kCount] = {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8"};
    if (k < 1 || k > kCount)
        throw AppError(QStringLiteral("Lista %1 inesistente.").arg(k));
    return columns[k - 1];
}

QString MailingLists::nameColumn(int k) {
    return labelColumn(k) + QStringLiteral("DES");
}

void MailingLists::assign(int k, const QString& label) {
    // With an empty label the set of values is empty, so no column changes, but saveMemberValues
    // still runs.
    saveMemberValues(m_dm, label.isEmpty() ? MemberValues{} : MemberValues{{labelColumn(k), label}});
}

void MailingLists::removeMember(int k) {
    // A null QVariant stores NULL, which takes the member out of list k.
    saveMemberValues(m_dm, {{labelColumn(k), QVariant()}});
}

void MailingLists::removeLabelFromEveryone(int k) {
    const QString column = labelColumn(k);
    // With no current member, or with a null label, there is nothing to match: a message is shown
    // and no question is asked.
    if (!hasCurrentMember(m_dm) || m_dm.ISC.isNull(column)) {
        m_prompter.message(QStringLiteral("Non è presente alcuna descrizione da cancellare"));
        return;
    }
    const QString label = m_dm.ISC.text(column);
    if (!m_prompter.question(QStringLiteral("Zelva Next: conferma eliminazione record"),
                             QStringLiteral("Eliminare la descrizione * ") + label +
                                 QStringLiteral(" * da tutti gli iscritti?")))
        return;
    // Every row whose label equals the current member's label exactly is set to NULL. The label is
    // passed as a bound parameter, and the column comes only from labelColumn's fixed table. The
    // refresh makes the loaded rows show the change.
    m_dm.FQ.execSql(QStringLiteral("UPDATE ISC SET %1 = NULL WHERE %1 = ?").arg(column), {label});
    m_dm.ISC.refresh();
}

void MailingLists::saveNames() {
    Dataset& names = m_dm.LISTEDES;
    if (names.isEmpty())
        names.append(); // the first names make the table's row (stamped and posted at once)
    // Edit followed by post commits whatever the eight name fields hold on the current row before
    // SaveLISTEDES writes the table.
    names.edit();
    names.post();
    m_dm.SaveLISTEDES();
}
