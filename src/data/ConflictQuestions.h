#pragma once

#include "RowConflict.h"

#include <optional>

class Dataset;
class Prompter;

// What the operator is told and asked when a write finds its row changed or deleted by
// someone else meanwhile: the row named as the operator knows it, each column with the
// stored value and his own (passwords masked).
namespace ConflictQuestions {

// "Mantieni i miei valori" (his change written over the row as stored now) or "Prendi quelli
// registrati" (the stored row, his change of it dropped); nullopt when the box was closed.
std::optional<ConflictChoice> askWhichToKeep(Prompter& prompter, const Dataset& dataset,
                                             const RowConflictError& conflict);
// An update: the row is gone and his changes were not saved (they are listed). A delete:
// the row had already been deleted.
void tellRowGone(Prompter& prompter, const Dataset& dataset, const RowConflictError& gone);

} // namespace ConflictQuestions
