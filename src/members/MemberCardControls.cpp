/*
 * Helpers shared by the member card's pages. setControlsEnabled switches every editable control
 * inside a panel. STATOChange colours a field's background from a status letter.
 */
#include "MemberCardControls.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPalette>

namespace MemberCardControls {

void setControlsEnabled(QWidget* panel, bool enabled) {
    // findChildren searches the whole subtree, so nested panels are covered too. Only the listed
    // kinds of widget are switched; labels and containers stay as they are.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w))
            w->setEnabled(enabled);
    }
}

void STATOChange(QWidget* field, const QString& text) {
    static const QHash<QString, QColor> colours = {{"I", QColor(0, 255, 0)},
                                                   {"P", QColor(166, 202, 240)},
                                                   {"N", QColor(255, 255, 0)},
                                                   {"A", QColor(255, 0, 255)},
                                                   {"X", QColor(255, 0, 0)}};
    QColor colour;
    // Empty text restores the default palette's Base colour, and a known letter picks its colour
    // ("P" gives 166,202,240). Unknown text returns before the palette is touched.
    if (text.isEmpty())
        colour = QPalette().color(QPalette::Base);
    else if (colours.contains(text))
        colour = colours.value(text);
    else
        return;
    QPalette p = field->palette();
    p.setColor(QPalette::Base, colour);
    field->setPalette(p);
}

} // namespace MemberCardControls
