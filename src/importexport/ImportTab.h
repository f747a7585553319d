#pragma once

#include "GridTable.h"
#include "ImportFile.h"

#include <QWidget>
#include <functional>
#include <memory>

struct AppContext;
class ImportGridModel;
class NationalRun;
class ProgressPump;
struct NationalRunResult;

namespace Ui {
class ImportTab;
}

// Tab "8. Importazione dati": loads a spreadsheet, semicolon-separated file or send report
// into the import grid, sorts it by a header click, and runs the national database import
// or update on it. The right-hand area is left for the spreadsheet comparison.
class ImportTab : public QWidget {
    Q_OBJECT
public:
    explicit ImportTab(AppContext& context, QWidget* parent = nullptr);
    ~ImportTab() override;

    Ui::ImportTab& ui() { return *m_ui; }
    // The grid's cells as they are now, for the operations that read them.
    std::shared_ptr<const GridTable> grid() const;

    void bSelezionaFileClick();
    // Loads a file of the chosen path as the dialog would (the reader by its ending).
    void loadFile(const QString& path);
    void bGestioneGridImportazione();
    void OnClickGestioneGridImportazioneHandler(int tag);
    void GridMouseUp(int column);
    void Tab8Show();
    // Back to the state after start: grid and list emptied, management button off, labels
    // reset.
    void reset();

    void ImportaDaDbNazionale();
    void AggiornaDaDbNazionale();
    // The stop button of a running import or update.
    void bInterrompiClick();

private:
    void connectHandlers();
    GridTable readShowingProgress(const QString& path, ImportFileKind kind);
    void showGrid(std::shared_ptr<const GridTable> table);
    void startList(const QString& title);
    void appendToList(const QStringList& lines);
    // For a run: the row or member being written goes to LabelCurRow and the steps done to
    // the progress bar, repainted now and then.
    std::function<void(int)> progressShower();
    // For a run: the members it stored are listed and counted, the rows it left out listed,
    // and the stop button heard.
    void follow(NationalRun& run);
    // Lists the plan's problems (rows left out, values not understood) and asks the
    // question with the plan's counts.
    bool confirm(const QString& text, const QString& summary, const QStringList& problems);
    // Runs work with the tab's commands off, the progress bar and the stop button on, then
    // the closing steps, also when work failed. A run that fails or is stopped leaves in
    // LabelCurRow the row (or member) it was writing.
    template <typename Work, typename Closing>
    NationalRunResult runLong(int steps, Work&& work, Closing&& closing);

    AppContext& m_context;
    std::unique_ptr<Ui::ImportTab> m_ui;
    ImportGridModel* m_model;
    std::unique_ptr<ProgressPump> m_pump;
    int m_written = 0;
    int m_current = 0; // the row or member being written
    bool m_stopRequested = false;
};
