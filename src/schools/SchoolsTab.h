#pragma once

#include "SchoolMenus.h"

#include <QWidget>
#include <memory>

struct AppContext;
class Dataset;

namespace Ui {
class SchoolsTab;
}

// Tab "3. Scuole": the schools register SCU in a grid and a detail panel, narrowed by kind,
// by the grid's selection or by a prefix search on one column; the kind code of many
// schools at once, names in upper case, and the lookup menus of SchoolMenus.
class SchoolsTab : public QWidget {
    Q_OBJECT
public:
    explicit SchoolsTab(AppContext& context, QWidget* parent = nullptr);
    ~SchoolsTab() override;

    Ui::SchoolsTab& ui() { return *m_ui; }

    void eCercaScuolaKeyUp();
    void cbCercaScuolaClick();
    void bAzzeraCercaScuoleClick();
    // Empties the search box and switches the search filter off.
    void clearSearch();
    // Back to the state after login: no search, no column chosen for it, all kinds.
    void reset();
    void cbFiltroScuoleClick();
    // Reopens the schools with the grid's selected ones; false (after a warning) when none
    // is selected.
    bool SelectFromDBGridSCU();
    void cbCodScuolaClick();
    void bUppercaseDenIstClick();
    void DBGridSCUTitleClick(const QString& field);
    void ContaScuole();

    // "A" administrator: the detail panel and the editing navigator; "C" collaborator: the
    // browsing navigator only. The grid stays usable for both.
    void applyProfile(bool administrator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();
    void setUpDetail();
    void setUpBar();
    void connectHandlers();
    // The prefix search with the box's text converted as the chosen column wants it
    // (asTyped: the text as it stands).
    void search(bool asTyped);
    void showActiveFilter(const QString& caption);
    // Sets the kind code of every selected school and saves; returns how many were set.
    int setCodeOfSelected(const QString& code);
    void enableCurrentSchoolCommands();

    std::unique_ptr<Ui::SchoolsTab> m_ui;
    AppContext& m_context;
    Dataset& m_schools;
    SchoolMenus m_menus;
    bool m_administrator = true;
};
