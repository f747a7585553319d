/*
 * Assembles the member card. It places the three pages into frame widgets found by name, puts a
 * navigator bar on top of Tab2 and reacts to tab changes and to the user's profile. Which
 * navigator is visible depends on the current inner page and on m_admin, so every change of either
 * ends in showNavigators. applyProfile sets m_admin and what may be edited. Showing Tab2 brings
 * the inner tabs back to the first page.
 */
#include "MemberCardModule.h"

#include "MailingListsPage.h"
#include "MemberCardNavigation.h"
#include "MemberCardPage.h"
#include "MemberCardQualificationsPage.h"
#include "appbase/AppContext.h"
#include "data/DataModule.h"
#include "datawidgets/Navigator.h"
#include "widgets/Guard.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace {

void addPage(AppContext& context, const char* tab, QWidget* page) {
    // Each frame widget must already have a layout; adding the page to it also reparents the page
    // there.
    context.frameWidget(QString::fromLatin1(tab))->layout()->addWidget(page);
}

} // namespace

MemberCardModule::MemberCardModule(AppContext& context) : m_context(context) {
    // qobject_cast gives null when the frame widget is not a QTabWidget.
    m_pages = qobject_cast<QTabWidget*>(context.frameWidget(QStringLiteral("PageControlISC")));
    m_cardPage = new MemberCardPage(context);
    m_listsPage = new MailingListsPage(context);
    m_qualificationsPage = new MemberCardQualificationsPage(context.dm);
    addPage(context, "ISC_Tab1", m_cardPage);
    addPage(context, "ISC_Tab2", m_listsPage);
    addPage(context, "ISC_Tab3", m_qualificationsPage);
    buildNavigators(context.frameWidget(QStringLiteral("Tab2")));
    connectPageHooks();
    showNavigators(false);
}

MemberCardModule::~MemberCardModule() = default;

void MemberCardModule::buildNavigators(QWidget* tab) {
    auto* bar = new QWidget(tab);
    bar->setObjectName(QStringLiteral("PanelNavigatoriISC"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navIscAdm = new Navigator(bar);
    m_navIscAdm->setObjectName(QStringLiteral("NavIscAdm"));
    m_navIscAdm->setDataset(&m_context.dm.ISC);
    // After every action on the member navigator, MemberCardNavigation handles it with that
    // action.
    m_navIscAdm->afterAction = [this](Navigator::Action action) {
        MemberCardNavigation::NavIscAdmClick(m_context.dm, m_context.prompter, action);
    };
    m_navQualifica = new Navigator(bar);
    m_navQualifica->setObjectName(QStringLiteral("NavQualifica"));
    m_navQualifica->setDataset(&m_context.dm.QUA);
    layout->addWidget(m_navIscAdm);
    layout->addWidget(m_navQualifica);
    layout->addStretch();
    // Inserting at index 0 puts the bar above Tab2's existing content; the static_cast expects
    // Tab2's layout to be a box layout.
    static_cast<QBoxLayout*>(tab->layout())->insertWidget(0, bar);
}

void MemberCardModule::connectPageHooks() {
    auto* main = qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControl")));
    QWidget* tab2 = m_context.frameWidget(QStringLiteral("Tab2"));
    // Only a change to Tab2 counts; changes to other pages of the main tab control are ignored.
    connect(main, &QTabWidget::currentChanged, this, [this, main, tab2](int index) {
        if (main->widget(index) == tab2)
            Guard::run([this] { Tab2Show(); });
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        Guard::run([this, index] {
            // Indices 0 to 2 are the three inner pages; any other index does nothing.
            switch (index) {
            case 0:
                ISC_Tab1Show();
                break;
            case 1:
                ISC_Tab2Show();
                break;
            case 2:
                ISC_Tab3Show();
                break;
            default:
                break;
            }
        });
    });
}

void MemberCardModule::showNavigators(bool qualifications) {
    // An administrator on page 0 or 1 sees only the member navigator. On page 2 everyone sees only
    // the qualifications navigator, which applyProfile disables for the collaborator.
    m_navIscAdm->setVisible(!qualifications && m_admin);
    m_navQualifica->setVisible(qualifications);
}

void MemberCardModule::ISC_Tab1Show() {
    showNavigators(false);
}

void MemberCardModule::ISC_Tab2Show() {
    showNavigators(false);
}

void MemberCardModule::ISC_Tab3Show() {
    showNavigators(true);
    m_qualificationsPage->descriptionField()->setFocus();
}

void MemberCardModule::Tab2Show() {
    for (const char* search : {"cbCercaIscritto", "eCercaIscritto"}) {
        if (QWidget* w = m_context.frameWidget(QString::fromLatin1(search)))
            w->setEnabled(true);
    }
    // The table is touched only when it is already open.
    if (m_context.dm.LISTEDES.isActive())
        m_context.dm.LISTEDES.last(); // the newest names are the current ones
    // If page 0 is already current, QTabWidget emits no currentChanged, so ISC_Tab1Show is called
    // explicitly to reset the navigators all the same.
    m_pages->setCurrentIndex(0);
    ISC_Tab1Show();
}

void MemberCardModule::onLogout() {
    m_pages->setCurrentIndex(0);
}

void MemberCardModule::applyProfile(const QString& level) {
    // Any level other than "A" or "C" leaves the card exactly as it was.
    if (level != QLatin1String("A") && level != QLatin1String("C"))
        return;
    m_admin = level == QLatin1String("A");
    m_cardPage->setEditable(m_admin);
    m_listsPage->setEditable(m_admin);
    // The first two pages stay browsable; the descriptions' table is the administrator's.
    m_context.frameWidget(QStringLiteral("ISC_Tab3"))->setEnabled(m_admin);
    m_navQualifica->setEnabled(m_admin);
    // m_admin may have changed, so visibility is worked out again for whichever inner page is
    // showing.
    showNavigators(m_pages->currentIndex() == 2);
}
