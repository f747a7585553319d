#include "ComuniConnection.h"

#include "app/Installation.h"
#include "data/DataModule.h"
#include "data/DatabaseError.h"

#include <QFileInfo>

void OpenConnToComuni(DataModule& dm, const Installation& installation) {
    dm.ConnComuni.disconnect(); // closes COMUNI as well
    const DatabaseTarget target = installation.comuniTarget();
    dm.ConnComuni.setTarget(target);
    // The engine's own text for a missing file is long and in English: say plainly which
    // file is missing.
    if (!QFileInfo::exists(target.path)) {
        throw DatabaseError(
            QStringLiteral("Manca il file del database dei comuni \"%1\".").arg(target.path));
    }
    dm.ConnComuni.connect();
    dm.openBase(dm.COMUNI);
}
