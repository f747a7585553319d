#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class DataModule;
class Prompter;

// The office (UFF, from the member's school) and role (RUOLO, with the grade and subject
// code in some cases, from the qualification) updates of the member card: for the member
// shown, or for every member of the members list as it is filtered now.
class OfficeRoleUpdates {
public:
    OfficeRoleUpdates(DataModule& dm, Prompter& prompter);

    // Counters of the "all" variants: "k di N" for the member being read, and the number
    // of members updated so far (0 again when the save is refused: nothing was written).
    std::function<void(const QString& reading)> onReading;
    std::function<void(int updated)> onUpdated;
    // Recounts the members list (ContaIscritti) before an "all" run.
    std::function<void()> countMembers;

    // The member shown; nothing happens when no member is shown.
    void updateOfficeOfCurrent();
    void updateRoleOfCurrent();
    // Every listed member, saved in one transaction; the member shown before is shown
    // again afterwards. Returns the number updated (0 when the operator says No).
    int updateOfficeOfAll();
    int updateRoleOfAll();

private:
    // The office of the first school shown on the schools tab whose NOME equals the alias
    // exactly; invalid when there is none.
    QVariant officeOfSchool(const QString& alias) const;
    // Applies the role rules to the member being edited.
    void applyRoleRules();
    // Walks the listed members with edit, then saves every change in one transaction.
    int updateAll(const std::function<bool()>& updateMember);

    DataModule& m_dm;
    Prompter& m_prompter;
};
