/*
 * Opens a URL through Qt's desktop services and returns whether it succeeded.
 */
#include "Desktop.h"

#include <QDesktopServices>

bool SystemDesktop::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
