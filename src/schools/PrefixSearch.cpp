/*
 * Converts search text by case and installs a dataset filter that keeps the rows whose column
 * value starts with the text.
 */
#include "PrefixSearch.h"

#include "data/Dataset.h"

namespace PrefixSearch {

QString converted(const QString& text, Case textCase) {
    switch (textCase) {
    case Case::Upper:
        return text.toUpper();
    case Case::Lower:
        return text.toLower();
    case Case::AsTyped:
        break;
    }
    return text;
}

void apply(Dataset& dataset, const QString& column, const QString& text) {
    if (!column.isEmpty()) {
        dataset.setFilter([column, text](const Dataset& ds, RowId row) {
            // The field is looked up on each call, so a column the dataset lacks makes every row
            // fail the test instead of raising an error.
            const int field = ds.fieldIndex(column);
            return field >= 0 && ds.rowValue(row, field).toString().startsWith(text);
        });
    }
    if (!text.isEmpty()) {
        dataset.setFiltered(true);
    } else {
        dataset.setFiltered(false);
        dataset.first();
    }
}

} // namespace PrefixSearch
