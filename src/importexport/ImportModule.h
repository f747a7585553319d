#pragma once

#include "appbase/ShellModule.h"

#include <QObject>

struct AppContext;
class ImportTab;

// The data import in the main window: fills tab "8. Importazione dati" (reset at logout)
// and puts the office and role updates on the member card.
class ImportModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit ImportModule(AppContext& context);
    ~ImportModule() override;

    void onLogout() override;

    ImportTab* tab() const { return m_tab; }

private:
    void placeOfficeRolePanel();
    void watchTab();

    AppContext& m_context;
    ImportTab* m_tab = nullptr;
};
