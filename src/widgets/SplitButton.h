#pragma once

class QToolButton;

// Turns a tool button into a split button whose drop-down arrow does what a click does:
// lookup menus are built afresh at each press, so the arrow must not open a
// menu of its own. The button's clicked signal serves both.
void makeSplitButton(QToolButton* button);
