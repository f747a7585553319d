#pragma once

#include <QString>
#include <vector>

class Prompter;
class ShellModule;

// True after telling the operator, with the reason a module gives, that what (the logout,
// the closing) cannot happen now; false when no module is busy.
bool refuseWhileBusy(const std::vector<ShellModule*>& modules, Prompter& prompter,
                     const QString& what);
