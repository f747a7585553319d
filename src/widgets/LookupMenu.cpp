#include "LookupMenu.h"

#include "common/Prompter.h"

#include <QCollator>

#include <algorithm>

namespace LookupMenu {

QStringList cleanEntries(const QStringList& raw) {
    QStringList entries;
    for (const QString& value : raw) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            entries << trimmed;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::optional<QString> choose(Prompter& prompter, QWidget* button, const QStringList& entries,
                              int pointSize) {
    // The menu shows every caption as written (an "&" is no accelerator mark), so the
    // chosen caption is the entry itself.
    return prompter.chooseFromMenu(button, QStringList{kClear} + entries, pointSize);
}

} // namespace LookupMenu
