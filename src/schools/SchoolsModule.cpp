/*
 * Builds the schools and classes tabs into the frame pages Tab3 and Tab4, places the class chooser
 * on the member card and watches PageControl for the schools page. Login counts both lists, logout
 * resets both tabs, and a profile of "A" or "C" switches both tabs' layout. The tabs are created
 * in the constructor, and the later calls use them without a null check.
 */
#include "SchoolsModule.h"

#include "ClassChooser.h"
#include "ClassesTab.h"
#include "SchoolsTab.h"
#include "appbase/AppContext.h"
#include "widgets/Guard.h"

#include <QLayout>
#include <QTabWidget>

namespace {

// Puts a tab's contents into the frame's page of that name.
template <typename Tab> Tab* fillPage(AppContext& context, const QString& pageName) {
    QWidget* page = context.frameWidget(pageName);
    // The page becomes the tab's Qt parent and so owns it; if the page is missing, the tab has no
    // parent, and it is only added to a layout when the page has one.
    auto* tab = new Tab(context, page);
    if (page && page->layout())
        page->layout()->addWidget(tab);
    return tab;
}

} // namespace

SchoolsModule::SchoolsModule(AppContext& context) : m_context(context) {
    m_schools = fillPage<SchoolsTab>(context, QStringLiteral("Tab3"));
    m_classes = fillPage<ClassesTab>(context, QStringLiteral("Tab4"));
    placeClassChooser();
    watchTabs();
}

SchoolsModule::~SchoolsModule() = default;

// The member card offers an empty panel for the chooser; without the card there is none.
void SchoolsModule::placeClassChooser() {
    QWidget* panel = m_context.frameWidget(QStringLiteral("PanelClasseConcorso"));
    if (!panel || !panel->layout())
        return;
    // The panel owns the chooser as its Qt parent.
    m_classChooser = new ClassChooser(m_context.dm, panel);
    panel->layout()->addWidget(m_classChooser);
}

void SchoolsModule::watchTabs() {
    auto* pages = qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControl")));
    QWidget* schoolsPage = m_context.frameWidget(QStringLiteral("Tab3"));
    if (!pages || !schoolsPage)
        return;
    connect(pages, &QTabWidget::currentChanged, this, [this, pages, schoolsPage](int index) {
        // Only a switch to the schools page runs Tab3Show; other pages do nothing here.
        if (pages->widget(index) == schoolsPage)
            Guard::run([this] { Tab3Show(); });
    });
}

void SchoolsModule::Tab3Show() {
    for (const char* name : {"cbCercaIscritto", "eCercaIscritto"}) {
        // A control the frame lacks is skipped.
        if (QWidget* control = m_context.frameWidget(QString::fromLatin1(name)))
            control->setEnabled(false);
    }
}

void SchoolsModule::onLogin() {
    m_schools->ContaScuole();
    m_classes->ContaClassi();
}

void SchoolsModule::onLogout() {
    m_schools->reset();
    m_classes->reset();
}

void SchoolsModule::applyProfile(const QString& level) {
    if (level != QLatin1String("A") && level != QLatin1String("C"))
        return; // neither profile: the tabs stay as designed
    // "C" maps to false, the collaborator layout.
    const bool administrator = level == QLatin1String("A");
    m_schools->applyProfile(administrator);
    m_classes->applyProfile(administrator);
}
