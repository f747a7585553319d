#include "Modules.h"

#include "AppContext.h"

std::vector<std::unique_ptr<ShellModule>> createModules(AppContext& context) {
    std::vector<std::unique_ptr<ShellModule>> modules;
    Q_UNUSED(context);
    return modules;
}
