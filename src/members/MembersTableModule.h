#pragma once

#include "appbase/ShellModule.h"

#include <QHash>
#include <QMenu>
#include <QObject>

#include <memory>

struct AppContext;
class DataGrid;
class Dataset;

namespace Ui {
class MembersTableTab;
class MembersSearchBar;
class MembersFilterBar;
} // namespace Ui

// Tab "1. Tabella iscritti" with the search and selection controls of the connection bar
// and the members' count and grade filter bar. What the grid shows (base query, search
// filter, selection) is the working set of the whole program.
class MembersTableModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit MembersTableModule(AppContext& context);
    ~MembersTableModule() override;

    void onLogin() override;
    void onLogout() override;

    // Shared routines (also offered through AppContext).
    void ContaIscritti();
    void SelectFromDBGridISC();

    void eCercaIscrittoKeyUp();
    void cbCercaIscrittoDropDown();
    void cbCercaIscrittoClick();
    void bAzzeraCercaClick();
    void RadioClick();
    void bSelezionaIscrittiClick();
    void ShowTag(int tag);
    void bEseguiClick();
    void bTogglecbOrdineClick();
    void bFiltraPerUltimaModificaClick(int button);
    void cbFiltroColonneClick(int entry);
    void DBGridISCTitleClick(const QString& field);
    void DBGridISCDblClick();
    void showRowNumber();
    void bSelezionaTuttiClick();
    void bToggleGridIscClick();
    void bSelezionaFromRowToEndClick();
    void bSelezionatiClick();
    void bAutoSizeDBGridISCClick();
    void Tab1Show();

    DataGrid* grid() const;
    QMenu& filterMenu() { return m_filterMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void buildFilterMenu();
    void connectControls();
    void applySearch();
    void openAndCount(const std::function<void()>& open, bool fit);
    void fitColumns();
    void showColumns(const QStringList& fields);
    int checkedOption() const;
    QString listDescription(int list) const;
    Dataset& members();

    AppContext& m_context;
    QWidget* m_tab;
    QWidget* m_searchBar;
    QWidget* m_filterBar;
    std::unique_ptr<Ui::MembersTableTab> m_tabUi;
    std::unique_ptr<Ui::MembersSearchBar> m_searchUi;
    std::unique_ptr<Ui::MembersFilterBar> m_filterUi;
    QMenu m_filterMenu;
    QHash<int, QAction*> m_menuActions;
};
