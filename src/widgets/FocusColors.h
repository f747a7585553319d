#pragma once

#include <QColor>
#include <QObject>

class QWidget;

// Background colour of the field that has the keyboard focus: light green while an
// editable field has it, the light 3-D face colour for a read-only field, the window colour
// once the focus leaves.
namespace FocusColors {

inline const QColor kEnterColor{153, 255, 187};

void ColorEnter(QWidget* field);
void ColorEnterGrey(QWidget* field);
void ColorExit(QWidget* field);

// Installs the enter/exit rules on field: ColorEnter on focus in (ColorEnterGrey when the
// field is read-only at that moment) and ColorExit on focus out.
void bind(QWidget* field);

} // namespace FocusColors
