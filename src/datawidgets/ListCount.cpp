#include "ListCount.h"

#include "data/Dataset.h"

#include <QLabel>
#include <QScopeGuard>

void countListedRows(Dataset& dataset, QLabel* label) {
    int count = 0;
    const ControlsDisabled quiet(dataset);
    const auto writeCount = qScopeGuard([&] { label->setText(QString::number(count)); });
    // Walking (rather than asking the row count) posts a pending edit, as moving does.
    for (dataset.first(); !dataset.eof(); dataset.next())
        ++count;
    dataset.first();
}
