#pragma once

#include <QString>

// Replaces the accented Latin letters of the Latin-1 and Latin Extended-A blocks by their
// base letters (À→A, Ç→C, Š→S, Æ→AE, ß→ss), as the tax administration reads them in
// names. Every other character is kept as it is.
QString foldLatinAccents(const QString& text);
