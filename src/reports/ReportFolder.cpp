/*
 * Resolves the report template folder, using the path saved in settings when it is non-empty and
 * the data folder's reports path otherwise, and lists a folder's files.
 */
#include "ReportFolder.h"

#include "appbase/Settings.h"

#include <QDir>

namespace ReportFolder {

QString localFolder(const Settings& settings) {
    return settings.dataFolder().reports();
}

QString current(const Settings& settings) {
    const QString shared = settings.LoadReportPath();
    return shared.isEmpty() ? localFolder(settings) : shared;
}

QStringList templates(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
}

} // namespace ReportFolder
