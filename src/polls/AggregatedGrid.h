#pragma once

#include "VoteAggregation.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class QTableWidget;

// The aggregated table of the votes as the text grid GridVoti shows it: the column titles in
// its header, one grid row per voter.
namespace AggregatedGrid {

// Two rows (the header and one data row) and twelve columns, every cell empty.
void reset(QTableWidget* grid);
// Every cell and title emptied and no data row left; the columns stay.
void empty(QTableWidget* grid);
void show(QTableWidget* grid, const VoteAggregation::Table& table);
// The two fixed titles, and one empty data row when the table has none.
void finish(QTableWidget* grid);
// The table as it stands on screen, for the spreadsheet: the titles first (texts), then every
// data row in the grid's order, the columns in the order the header shows them. Whole numbers
// (voters, grades, answers) are numbers, empty cells null, anything else text.
QList<QVariantList> cellRows(const QTableWidget* grid);

} // namespace AggregatedGrid
