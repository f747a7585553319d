/*
 * Walks the modules in order and stops at the first non-empty busyReason. That reason goes into
 * one warning, and true tells the caller to refuse; later modules are not asked.
 */
#include "BusyModules.h"

#include "appbase/ShellModule.h"
#include "common/Prompter.h"

bool refuseWhileBusy(const std::vector<ShellModule*>& modules, Prompter& prompter,
                     const QString& what) {
    for (const ShellModule* module : modules) {
        const QString reason = module->busyReason();
        if (reason.isEmpty())
            continue;
        prompter.warning(QStringLiteral("Zelva: operazione in corso"),
                         QStringLiteral("Impossibile %1 ora: %2").arg(what, reason));
        return true;
    }
    return false;
}
