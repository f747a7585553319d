/*
 * Sets the office or the role of members in the ISC dataset, either for the member on the card or
 * for every listed member. The single-member paths edit the current record and save it at once
 * with SaveISC. The all-member paths first ask the operator, then hand a per-member step to
 * updateAll, which posts each change into cached updates and writes them with one SaveISC. The
 * office comes from a linear search of the SCU dataset by school name; role, grade and subject
 * code come from roleRules applied to the qualification.
 */
#include "OfficeRoleUpdates.h"

#include "ProgressPump.h"
#include "RoleRules.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DataModule.h"

namespace {

const QString kFieldCaption = QStringLiteral("Zelva: verifica campo");
const QString kConfirmCaption = QStringLiteral("Zelva: richiesta di conferma");
const QString kSkipNote =
    QStringLiteral("\n\nN.B. I campi non confrontabili o vuoti saranno saltati.");

} // namespace

OfficeRoleUpdates::OfficeRoleUpdates(DataModule& dm, Prompter& prompter)
    : m_dm(dm), m_prompter(prompter) {}

// Three outcomes: an invalid QVariant when the schools dataset is closed or no NOME matches; a
// null string QVariant when the matching school has no UFF; otherwise the office itself. Callers
// treat the first two as no match.
QVariant OfficeRoleUpdates::officeOfSchool(const QString& alias) const {
    const Dataset& schools = m_dm.SCU;
    if (!schools.isActive())
        return QVariant();
    const int name = schools.fieldIndex(QStringLiteral("NOME"));
    const int office = schools.fieldIndex(QStringLiteral("UFF"));
    for (int p = 0; p < schools.recordCount(); ++p) {
        if (schools.valueAt(p, name).toString() == alias)
            return schools.valueAt(p, office).isNull() ? QVariant(QMetaType::fromType<QString>())
                                                       : schools.valueAt(p, office);
    }
    return QVariant();
}

void OfficeRoleUpdates::updateOfficeOfCurrent() {
    Dataset& members = m_dm.ISC;
    if (!members.isActive() || members.isEmpty())
        return;
    members.checkBrowseMode(); // what is typed on the card is kept, not dropped by the refresh
    const QString alias = members.text(QStringLiteral("SEDE"));
    if (alias.isEmpty()) {
        m_prompter.warning(kFieldCaption, QStringLiteral("Il campo *Istituto (alias)* è vuoto."));
        return;
    }
    const QVariant office = officeOfSchool(alias);
    if (!office.isValid() || office.isNull()) {
        m_prompter.warning(QStringLiteral("Zelva: verifica collegamento fra i campi"),
                           QStringLiteral("Nessuna corrispondenza trovata."));
        return;
    }
    // Saved like every change of the member: an office changed meanwhile is asked about.
    members.edit();
    members.setValue(QStringLiteral("UFF"), office);
    m_dm.SaveISC();
    members.refresh();
}

void OfficeRoleUpdates::applyRoleRules() {
    Dataset& members = m_dm.ISC;
    // Only the fields the rules return are written; the rest keep their present values. The
    // dataset must already be in edit state.
    const RoleChange change = roleRules(members.text(QStringLiteral("QUALIFICA")));
    if (change.role)
        members.setValue(QStringLiteral("RUOLO"), *change.role);
    if (change.grade)
        members.setValue(QStringLiteral("GRADO"), *change.grade);
    if (change.subjectCode)
        members.setValue(QStringLiteral("CODMAT"), *change.subjectCode);
}

void OfficeRoleUpdates::updateRoleOfCurrent() {
    Dataset& members = m_dm.ISC;
    if (!members.isActive() || members.isEmpty())
        return;
    if (members.text(QStringLiteral("QUALIFICA")).isEmpty()) {
        m_prompter.warning(kFieldCaption, QStringLiteral("Il campo *Ruolo-qualifica* è vuoto."));
        return;
    }
    members.edit();
    applyRoleRules();
    m_dm.SaveISC();
}

int OfficeRoleUpdates::updateOfficeOfAll() {
    if (!m_prompter.question(kConfirmCaption,
                             QStringLiteral("Procedere con l'aggiornamento del campo *Ufficio* "
                                            "mediante confronto con *Denominazione istituto "
                                            "(alias)* degli iscritti selezionati?") +
                                 kSkipNote))
        return 0;
    return updateAll([this] {
        Dataset& members = m_dm.ISC;
        // A null SEDE, or a school with no office or an empty one, skips the member without
        // editing it, so it is not counted.
        if (members.isNull(QStringLiteral("SEDE")))
            return false;
        const QVariant office = officeOfSchool(members.text(QStringLiteral("SEDE")));
        if (!office.isValid() || office.toString().isEmpty())
            return false;
        members.edit();
        members.setValue(QStringLiteral("UFF"), office);
        return true;
    });
}

int OfficeRoleUpdates::updateRoleOfAll() {
    if (!m_prompter.question(kConfirmCaption,
                             QStringLiteral("Procedere con l'aggiornamento del codice *Ruolo* in "
                                            "base al confronto con il campo *Ruolo-qualifica* "
                                            "degli iscritti visualizzati?") +
                                 kSkipNote))
        return 0;
    return updateAll([this] {
        Dataset& members = m_dm.ISC;
        if (members.text(QStringLiteral("QUALIFICA")).isEmpty())
            return false;
        members.edit();
        applyRoleRules();
        return true;
    });
}

int OfficeRoleUpdates::updateAll(const std::function<bool()>& updateMember) {
    Dataset& members = m_dm.ISC;
    if (!members.isActive())
        return 0;
    members.checkBrowseMode();
    // Remembers the ID of the member shown so the scope guard can return to it. An empty list
    // leaves this invalid, and then no locate is tried.
    const QVariant current = members.isEmpty() ? QVariant() : members.value(QStringLiteral("ID"));
    if (countMembers)
        countMembers();
    const int count = members.recordCount();
    int updated = 0;
    RowId lastUpdated = -1;
    {
        ControlsDisabled quiet(members);
        const auto restore = qScopeGuard([&] {
            if (!current.isNull())
                members.locate({QStringLiteral("ID")}, {current});
        });
        // With cached updates on, each post below stays pending until SaveISC writes them all
        // together.
        members.setCachedUpdates(true);
        try {
            ProgressPump pump;
            // k counts from 1 for the "k di N" text, while the record position is k - 1. With
            // three members where the first and third change, the reading goes "1 di 3" to "3 di
            // 3", onUpdated receives 1 then 2, and lastUpdated ends on the third member.
            for (int k = 1; k <= count; ++k) {
                members.setCurrentPosition(k - 1);
                if (onReading)
                    onReading(QStringLiteral("%1 di %2").arg(k).arg(count));
                pump.step(); // the counters repaint
                if (!updateMember())
                    continue;
                // Each member saved by itself would carry the day of its change.
                members.setValue(QStringLiteral("MODDATA2"), Clock::today());
                members.post();
                lastUpdated = members.bookmark();
                ++updated;
                if (onUpdated)
                    onUpdated(updated);
            }
            // One transaction for all; the save stamps the row it stands on, an updated one.
            if (lastUpdated >= 0) {
                // Reached only when some member changed; lastUpdated stays -1 otherwise, so no
                // save runs.
                members.gotoBookmark(lastUpdated);
                m_dm.SaveISC();
            }
        } catch (...) {
            members.setCachedUpdates(false); // puts back what was not saved
            if (onUpdated)
                onUpdated(0); // the one transaction wrote nothing
            throw;
        }
        members.setCachedUpdates(false);
    }
    return updated;
}
