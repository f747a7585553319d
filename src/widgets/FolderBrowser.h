#pragma once

#include <QString>

class Prompter;

// BrowseForFolder: the folder dialog; true and the chosen path in folder when the operator
// confirms, false and folder unchanged otherwise.
bool BrowseForFolder(QString& folder, const QString& title, Prompter& prompter);
