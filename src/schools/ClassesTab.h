#pragma once

#include <QWidget>
#include <memory>

struct AppContext;
class Dataset;

namespace Ui {
class ClassesTab;
}

// Tab "4. Classi di concorso": the competition classes CLA in a grid with their edit boxes
// and a prefix search on one column. A double click on a class opens the member card.
class ClassesTab : public QWidget {
    Q_OBJECT
public:
    explicit ClassesTab(AppContext& context, QWidget* parent = nullptr);
    ~ClassesTab() override;

    Ui::ClassesTab& ui() { return *m_ui; }

    void eCercaCLAKeyUp();
    void cbCercaCLAClick();
    void bAzzeraCercaClassiClick();
    // Empties the search box and switches the search filter off.
    void clearSearch();
    // Back to the state after login: no search, the code chosen to search.
    void reset();
    void DBGridCLATitleClick(const QString& field);
    void DBGridCLADblClick();
    void ContaClassi();

    // "A" administrator: the editing navigator; "C" collaborator: the browsing one.
    void applyProfile(bool administrator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpControls();
    void connectHandlers();
    // The prefix search on the chosen column (asTyped: the text as it stands, otherwise
    // upper-cased).
    void search(bool asTyped);

    std::unique_ptr<Ui::ClassesTab> m_ui;
    AppContext& m_context;
    Dataset& m_classes;
};
