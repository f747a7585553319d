#pragma once

#include <QString>

class Dataset;

// The search box of the schools and classes tabs: a client-side filter that keeps the rows
// whose column begins with the text (case-sensitive; every character, quotes included,
// stands for itself).
namespace PrefixSearch {

enum class Case { AsTyped, Upper, Lower };

QString converted(const QString& text, Case textCase);

// Filters dataset on column (an empty column leaves the filter's rule as it was), switches
// the filter on for a non-empty text, or off with a move to the first row for an empty one.
void apply(Dataset& dataset, const QString& column, const QString& text);

} // namespace PrefixSearch
