#pragma once

#include "appbase/ShellModule.h"

#include <memory>
#include <vector>

struct AppContext;

// Creates the modules that fill the main window's tabs, in the order in which they take
// part in login and logout.
std::vector<std::unique_ptr<ShellModule>> createModules(AppContext& context);
