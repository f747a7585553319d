#pragma once

#include "appbase/ShellModule.h"

#include <QObject>

struct AppContext;
class ClassChooser;
class ClassesTab;
class SchoolsTab;

// The schools and competition classes in the main window: fills tabs "3. Scuole" and
// "4. Classi di concorso", puts the class chooser on the member card, counts both lists at
// login and applies the user's profile to them.
class SchoolsModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit SchoolsModule(AppContext& context);
    ~SchoolsModule() override;

    void onLogin() override;
    void applyProfile(const QString& level) override;
    // Both tabs go back to their state after login.
    void onLogout() override;

    // Showing the schools tab disables the members' search controls of the connection bar.
    void Tab3Show();

private:
    void placeClassChooser();
    void watchTabs();

    AppContext& m_context;
    SchoolsTab* m_schools = nullptr;
    ClassesTab* m_classes = nullptr;
    ClassChooser* m_classChooser = nullptr;
};
