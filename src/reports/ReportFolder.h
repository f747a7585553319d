#pragma once

#include <QString>
#include <QStringList>

class Settings;

// Where the office keeps its report templates: the shared folder of tab 7 when one is set,
// otherwise "Zelvano_Report" beside the program.
namespace ReportFolder {

QString localFolder(const Settings& settings);
QString current(const Settings& settings);
// Every file in the folder's top level, in the order the file system lists them; none when
// the folder does not exist.
QStringList templates(const QString& folder);

} // namespace ReportFolder
