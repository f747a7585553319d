#pragma once

#include "appbase/ShellModule.h"

#include <QObject>

struct AppContext;
class MailingListsPage;
class MemberCardPage;
class MemberCardQualificationsPage;
class Navigator;
class QTabWidget;

// Tab "2. Scheda iscritto": the member card's three inner pages, the navigators NavIscAdm
// (members) and NavQualifica (role-qualification descriptions) above them, the card tab's
// show hook and the profile rules.
class MemberCardModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit MemberCardModule(AppContext& context);
    ~MemberCardModule() override;

    void applyProfile(const QString& level) override;
    // The card opens again on its first page.
    void onLogout() override;

    void Tab2Show();
    void ISC_Tab1Show();
    void ISC_Tab2Show();
    void ISC_Tab3Show();

private:
    void buildNavigators(QWidget* tab);
    void connectPageHooks();
    void showNavigators(bool qualifications);

    AppContext& m_context;
    QTabWidget* m_pages = nullptr;
    MemberCardPage* m_cardPage = nullptr;
    MailingListsPage* m_listsPage = nullptr;
    MemberCardQualificationsPage* m_qualificationsPage = nullptr;
    Navigator* m_navIscAdm = nullptr;
    Navigator* m_navQualifica = nullptr;
    bool m_admin = true;
};
