#pragma once

#include "RenderedReport.h"

#include <QList>
#include <QStringList>

// The data a report printed, as a table: one row per master row, or per detail row with its
// master's values in front (a master without details still has its row). The columns are
// the texts of the data bands that hold an expression, left to right; each is headed by the
// caption printed above it (in the column header, a group header, or for details the master
// band) or, without one, by the names of its fields. Titles, page headers and
// footers, group bands and the summary are left out.
struct DataTable {
    QStringList header;
    QList<QStringList> rows;
};

DataTable dataRows(const RenderedReport& report);
