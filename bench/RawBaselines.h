#pragma once

#include <QString>
#include <vector>

// The raw limits a client-side operation is judged against: plain loops over the texts of a
// column copied once into a vector, with the program's own matching and collation rules.

// The texts that begin with prefix, compared case-sensitively as the search box does; a
// null text never matches.
long countWithPrefix(const std::vector<QString>& texts, const QString& prefix);

// The positions of texts in the order of the Italian collation, stable, nulls first: the
// rule of a column sort.
std::vector<int> collatedOrder(const std::vector<QString>& texts);
