#pragma once

#include "MemberLookupMenus.h"
#include "QuickActions.h"

#include <QWidget>
#include <memory>
#include <optional>

struct AppContext;

namespace Ui {
class MemberCardPage;
}

// Page "1. Anagrafica, contatti, residenza, istituto e altri dati" of the member card: the
// current member's fields bound to ISC inside PanelIscritto, the lookup-menu buttons and
// the quick actions. PanelCodiceFiscale, PanelClasseConcorso and PanelAggiornaUfficioRuolo
// are left empty for the subsystems that own those buttons.
class MemberCardPage : public QWidget {
    Q_OBJECT
public:
    explicit MemberCardPage(AppContext& context, QWidget* parent = nullptr);
    ~MemberCardPage() override;

    // The collaborator profile looks at the card without changing it. Its controls work
    // only while a member is shown.
    void setEditable(bool editable);

private:
    void updateControls();
    void bindFields();
    void connectLookupMenus();
    void connectQuickActions();
    void setButtonIcons();

    std::unique_ptr<Ui::MemberCardPage> m_ui;
    AppContext& m_context;
    QuickActions m_quickActions;
    MemberLookupMenus m_lookupMenus;
    bool m_editable = true;
    // What the card's controls were last set to (nothing yet: as designed).
    std::optional<bool> m_controlsEnabled;
    bool m_tellsWhyEnabled = true;
};
