#pragma once

class Dataset;
class QLabel;

// The count of a list (members, schools, classes): walks the listed rows from the first to
// the last with the grids' repainting suspended, writes their number into label and goes
// back to the first row. The number is written and repainting resumed also when the walk
// fails.
void countListedRows(Dataset& dataset, QLabel* label);
