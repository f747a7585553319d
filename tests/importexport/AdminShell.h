#pragma once

#include "../app/ShellRig.h"

// The real main window on a fresh database, logged in as an administrator.
inline std::unique_ptr<ShellRig> adminShell() {
    auto rig = std::make_unique<ShellRig>();
    rig->addUser("admin", "segreta", "A");
    rig->start();
    rig->login("admin", "segreta");
    return rig;
}
