#pragma once

#include "app/ShellModule.h"

#include <QObject>

struct AppContext;

// Tab "1. Tabella iscritti" with the search and selection controls of the connection bar
// and the members' filter bar: the working set of the whole program.
class MembersTableModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit MembersTableModule(AppContext& context);
    ~MembersTableModule() override;

private:
    AppContext& m_context;
};
