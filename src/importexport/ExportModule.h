#pragma once

#include "appbase/ShellModule.h"

#include <QObject>
#include <optional>

struct AppContext;
struct MembersFile;
class Dataset;
class QToolButton;

// The "Esporta..." split button of the members tab: writes the listed members' e-mail
// addresses or contacts as CSV files. Files already there are never overwritten.
class ExportModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit ExportModule(AppContext& context);
    ~ExportModule() override;

    void bEsportaClick();
    void OnClickEsportaCSVHandler(int tag);
    void EsportaMailToCSV();
    void EsportaContattiToCSV();

    QToolButton* button() const { return m_button; }

private:
    // The file the operator chose (with the default extension), or nothing when the dialog
    // was cancelled or the file is already there (told with an error box).
    std::optional<QString> chooseNewFile(const QString& title);
    // Asks for a new file, writes there what fileOf makes of the listed members and says
    // what was written.
    void exportMembers(const QString& dialogTitle, MembersFile (*fileOf)(const Dataset& members));
    void showOutcome(const QString& path, const MembersFile& file);

    AppContext& m_context;
    QToolButton* m_button;
};
