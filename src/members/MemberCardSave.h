#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class DataModule;

// Columns of the member and the values to write (an invalid QVariant writes NULL).
using MemberValues = std::vector<std::pair<QString, QVariant>>;

// True when the members dataset shows a member the card can change.
bool hasCurrentMember(const DataModule& dm);

// Puts the current member into editing, writes the values and saves it with SaveISC: post, apply in
// its own transaction, commit or roll back. With no member shown nothing happens: editing an empty
// dataset would create one.
void saveMemberValues(DataModule& dm, const MemberValues& values);
