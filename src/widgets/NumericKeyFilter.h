#pragma once

class Prompter;
class QWidget;

// OnlyNumKeyPress: the field accepts digits, the full stop, backspace and the clipboard
// keys (Ctrl+C, Ctrl+V, Ctrl+X); any other typed character is discarded with the plain
// message "Questo campo accetta solamente un carattere numerico". Keys that type nothing
// (arrows, Delete, Tab) are left alone.
namespace OnlyNumKeyPress {

void install(QWidget* field, Prompter& prompter);

} // namespace OnlyNumKeyPress
