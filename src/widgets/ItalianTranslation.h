#pragma once

class QCoreApplication;

// Loads Qt's own Italian texts (dialog buttons such as "Sì" and "Annulla", the file
// dialogs) and makes Italian the default locale: short dates dd/MM/yyyy, decimal comma.
void installItalianTranslation(QCoreApplication& app);
