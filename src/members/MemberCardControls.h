#pragma once

class QString;
class QWidget;

namespace MemberCardControls {

// Enables or disables every control inside panel (buttons, edits, date pickers, choosers,
// grids), so that the collaborator profile can look at the card without changing it.
// Fields that are never editable by hand (e.g. SESSO) are disabled again by their page.
void setControlsEnabled(QWidget* panel, bool enabled);

// Background of a field as the text of STATO and PAGANTE tells: the window colour when
// empty, lime "I", sky blue "P", yellow "N", fuchsia "A", red "X"; any other text leaves
// the colour as it was.
void STATOChange(QWidget* field, const QString& text);

} // namespace MemberCardControls
