/*
 * Both helpers work on DataModule::ISC; a member counts as current when ISC is open with a
 * position of 0 or more.
 */
#include "MemberCardSave.h"

#include "data/DataModule.h"

bool hasCurrentMember(const DataModule& dm) {
    return dm.ISC.isActive() && dm.ISC.currentPosition() >= 0;
}

void saveMemberValues(DataModule& dm, const MemberValues& values) {
    if (!hasCurrentMember(dm))
        return;
    dm.ISC.edit();
    for (const auto& [column, value] : values)
        dm.ISC.setValue(column, value);
    dm.SaveISC();
}
