#pragma once

#include <QString>

#include <functional>

class DataModule;
class Desktop;
class Installation;
class Prompter;
class QWidget;
class Settings;

// What every tab of the main window receives: the program-wide objects and small
// accessors for the frame's shared status panels (0: connection, 1: user level, 2: report
// field reference, 3 and 4: idle clock and keep-alive).
struct AppContext {
    DataModule& dm;
    Settings& settings;
    Installation& installation;
    Prompter& prompter;
    Desktop& desktop;
    std::function<void(int panel, const QString& text)> setStatusText;
    std::function<QString(int panel)> statusText;
    // A widget of the main window's frame by its object name ("PageControl", "Tab1",
    // "PanelConnMembri"...), where a module puts its controls.
    std::function<QWidget*(const QString& objectName)> frameWidget;

    // Shared routines of the members table, set when the table is built: count the shown
    // members into the count label, and narrow the members to the grid's selected rows.
    std::function<void()> ContaIscritti;
    std::function<void()> SelectFromDBGridISC;
};
