#pragma once

#include <QString>
#include <QStringList>

// Splits text at every delimiter into lines (out). Every part becomes a line, empty ones
// included, and no quote is removed; an empty text gives one empty line.
void ParseDelimited(QStringList& lines, const QString& text, const QString& delimiter);

// The text without its first "&" (a menu accelerator mark); later ones stay.
QString RemoveAmpersand(const QString& text);
