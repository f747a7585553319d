#pragma once

#include "GridTable.h"
#include "ImportFile.h"

#include <QWidget>
#include <functional>
#include <memory>

struct AppContext;
class ImportGridModel;
class ProgressPump;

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

private:
    void connectHandlers();
    GridTable readShowingProgress(const QString& path, ImportFileKind kind);
    void showGrid(std::shared_ptr<const GridTable> table);
    void startList(const QString& title);
    void appendToList(const QStringList& lines);
    void finishList(int written);
    // For a run: the row or member being read goes to LabelCurRow and the steps done to
    // the progress bar, repainted now and then.
    std::function<void(int)> progressShower();
    // For a run: the members it stored are listed and counted.
    std::function<void(const QStringList&)> writtenLister();
    bool confirm(const QString& text, const QString& summary);
    // Runs work with the tab's commands off and the progress bar on, then the closing
    // steps, also when work failed.
    template <typename Work, typename Closing>
    void runLong(int steps, Work&& work, Closing&& closing);

    AppContext& m_context;
    std::unique_ptr<Ui::ImportTab> m_ui;
    ImportGridModel* m_model;
    std::unique_ptr<ProgressPump> m_pump;
    int m_written = 0;
};
