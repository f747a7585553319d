#pragma once

#include <QString>

// A part of the main window that takes part in login and logout (the members table, the
// schools, the polls...). The shell calls these in the order of the login steps.
class ShellModule {
public:
    virtual ~ShellModule() = default;
    // After the datasets are open: counts, first columns.
    virtual void onLogin() {}
    // The profile of the user logged in: "A" administrator or "C" collaborator (every level
    // but "A" works as a collaborator). "C" comes first at every login.
    virtual void applyProfile(const QString& level) { Q_UNUSED(level); }
    // After the connection is closed: the module's controls and datasets go back to the
    // state a login leaves them in (searches, choosers, options, filters, pages, views), so
    // that whoever logs in next finds them as the first login did.
    virtual void onLogout() {}
    // Why the program cannot log out or close now (work under way that needs the
    // connection, such as a send); empty when it can.
    virtual QString busyReason() const { return {}; }
};
