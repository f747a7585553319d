#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Prompter;
class QWidget;

// The pop-up lookup menus of the member card and the schools tab: built afresh at each
// press, "CANCELLA" first, then the entries.
namespace LookupMenu {

inline const QString kClear = QStringLiteral("CANCELLA");

// The value a chosen caption writes: NULL for "CANCELLA", otherwise the caption itself.
inline QVariant valueOf(const QString& caption) {
    return caption == kClear ? QVariant() : QVariant(caption);
}

// Entries taken from the database: trimmed, without empty ones, sorted alphabetically
// (without regard to case) and without duplicates.
QStringList cleanEntries(const QStringList& raw);

// Pops up "CANCELLA" and the entries under button; the chosen caption, or nullopt when
// nothing was chosen.
std::optional<QString> choose(Prompter& prompter, QWidget* button, const QStringList& entries,
                              int pointSize = 12);

} // namespace LookupMenu
