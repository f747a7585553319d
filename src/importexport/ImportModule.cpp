/*
 * Builds the import tab inside the main window's page named Tab8 and adds a comparison panel that
 * reads the tab's current grid through a callback. It also puts the office and role panel in the
 * member card's empty panel. watchTab clears the tab's list each time its page becomes current,
 * and onLogout returns the tab to its starting grid.
 */
#include "ImportModule.h"

#include "ComparisonPanel.h"
#include "ImportTab.h"
#include "OfficeRolePanel.h"
#include "appbase/AppContext.h"
#include "ui_ImportTab.h"
#include "widgets/Guard.h"

#include <QLayout>
#include <QTabWidget>

ImportModule::ImportModule(AppContext& context) : m_context(context) {
    QWidget* page = context.frameWidget(QStringLiteral("Tab8"));
    m_tab = new ImportTab(context, page);
    // When the page is missing or has no layout, the tab is created but placed in no layout.
    if (page && page->layout())
        page->layout()->addWidget(m_tab);
    m_tab->ui().PanelConfronto->layout()->addWidget(
        new ComparisonPanel(context, [tab = m_tab] { return tab->grid(); }));
    // The result table's five columns need about as much room as the import grid.
    m_tab->ui().SplitterImportazione->setStretchFactor(2, 2);
    placeOfficeRolePanel();
    watchTab();
}

ImportModule::~ImportModule() = default;

// The member card keeps an empty panel for the office and role buttons.
void ImportModule::placeOfficeRolePanel() {
    QWidget* panel = m_context.frameWidget(QStringLiteral("PanelAggiornaUfficioRuolo"));
    if (panel && panel->layout())
        panel->layout()->addWidget(new OfficeRolePanel(m_context, panel));
}

void ImportModule::watchTab() {
    auto* pages = qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControl")));
    QWidget* page = m_context.frameWidget(QStringLiteral("Tab8"));
    // Without the tab widget or the page nothing is connected, and the list is not cleared on
    // showing.
    if (!pages || !page)
        return;
    connect(pages, &QTabWidget::currentChanged, this, [this, pages, page](int index) {
        // Only a switch to this module's page clears the list.
        if (pages->widget(index) == page)
            Guard::run([this] { m_tab->Tab8Show(); });
    });
}

void ImportModule::onLogout() {
    m_tab->reset();
}
