#include "ListCount.h"

#include "data/Dataset.h"

#include <QLabel>

void countListedRows(Dataset& dataset, QLabel* label) {
    int count = 0;
    const auto finish = [&] {
        label->setText(QString::number(count));
        dataset.enableControls();
    };
    dataset.disableControls();
    try {
        // Walking (rather than asking the row count) posts a pending edit, as moving does.
        for (dataset.first(); !dataset.eof(); dataset.next())
            ++count;
        dataset.first();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
