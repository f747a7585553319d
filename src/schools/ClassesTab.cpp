/*
 * Wires the shared classes dataset CLA to two navigators, three edit boxes and a grid, and runs a
 * prefix search on the column picked in cbCercaCLA. A key release in the search box, caught by the
 * event filter, searches with the text upper-cased; picking a column searches with the text as
 * typed. Either way the listed rows are then counted, which also leaves the dataset on its first
 * row. reset and clearSearch switch the filter off, and applyProfile shows exactly one of the two
 * navigators.
 */
#include "ClassesTab.h"

#include "PrefixSearch.h"
#include "appbase/AppContext.h"
#include "data/DataModule.h"
#include "datawidgets/FieldLink.h"
#include "datawidgets/ListCount.h"
#include "ui_ClassesTab.h"
#include "widgets/Guard.h"

#include <QKeyEvent>
#include <QTabWidget>

namespace {

// Pairs a caption shown in cbCercaCLA with the column the search filters on; the combo's item
// index is used as the array index, so the captions must be added in array order.
struct SearchColumn {
    const char* caption;
    const char* column;
};

const SearchColumn kSearchColumns[] = {
    {"Cod. SIDI", "SIDI"}, {"Grado", "GRA"}, {"Denominazione", "DEN"}};

// The typical name gives its column a width that shows a class whole when it is fitted.
const QVector<GridColumn> kGridColumns = {{"SIDI", "Cod. SIDI"},
                                          {"GRA", "Grado"},
                                          {"DEN", "Denominazione (nuova denominazione del SIDI)",
                                           false,
                                           "ARTE E IMMAGINE NELLA SCUOLA SECONDARIA DI I GRADO"}};

// Index of the member card page in the frame's PageControl tab widget; a double click on the grid
// switches to it.
constexpr int kMemberCardTab = 1;

} // namespace

// m_classes refers to the data module's CLA, so the tab shares that dataset with other code.
// setupUi must run first because the later steps bind and connect its widgets; applyProfile(true)
// starts in the administrator layout until a profile is applied.
ClassesTab::ClassesTab(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ClassesTab>()), m_context(context),
      m_classes(context.dm.CLA) {
    m_ui->setupUi(this);
    setUpControls();
    connectHandlers();
    applyProfile(true);
}

ClassesTab::~ClassesTab() = default;

void ClassesTab::setUpControls() {
    Ui::ClassesTab& ui = *m_ui;
    ui.NavClaAdm->setDataset(&m_classes);
    ui.NavClaCol->setDataset(&m_classes);
    // The collaborator navigator keeps only the movement buttons, so that profile can browse but
    // not edit.
    ui.NavClaCol->setVisibleButtons(
        {Navigator::First, Navigator::Prior, Navigator::Next, Navigator::Last});
    for (const SearchColumn& column : kSearchColumns)
        ui.cbCercaCLA->addItem(QString::fromUtf8(column.caption));
    // Index 0 is the SIDI code, so until another column is chosen the search is by code.
    ui.cbCercaCLA->setCurrentIndex(0);
    // The tab filters its own search box so that eventFilter can turn each key release into a
    // search.
    ui.eCercaCLA->installEventFilter(this);
    // Codes and grades are capital letters and digits, as the search expects them.
    FieldLink::bind(ui.SIDI, m_classes, QStringLiteral("SIDI"), FieldLink::UpperCase);
    FieldLink::bind(ui.GRA, m_classes, QStringLiteral("GRA"), FieldLink::UpperCase);
    FieldLink::bind(ui.DEN, m_classes, QStringLiteral("DEN"));
    ui.DBGridCLA->setDataset(m_classes, kGridColumns);
    ui.DBGridCLA->fitColumnWidths();
    // After fitting, the last column (DEN) also takes whatever width remains.
    ui.DBGridCLA->horizontalHeader()->setStretchLastSection(true);
}

void ClassesTab::connectHandlers() {
    Ui::ClassesTab& ui = *m_ui;
    connect(ui.cbCercaCLA, &QComboBox::activated, this, Guard::slot([this] { cbCercaCLAClick(); }));
    connect(ui.bAzzeraCercaClassi, &QToolButton::clicked, this,
            Guard::slot([this] { bAzzeraCercaClassiClick(); }));
    connect(ui.bAutosizeDBGridCLA, &QToolButton::clicked, this,
            Guard::slot([this] { AutoSizeDBGrid(m_ui->DBGridCLA); }));
    connect(ui.DBGridCLA, &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridCLATitleClick(field); }); });
    connect(ui.DBGridCLA, &QAbstractItemView::doubleClicked, this,
            Guard::slot([this] { DBGridCLADblClick(); }));
}

bool ClassesTab::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases in the search box start a search; the event still goes on to the base
    // filter, so typing is not swallowed.
    if (watched == m_ui->eCercaCLA && event->type() == QEvent::KeyRelease)
        Guard::run([this] { eCercaCLAKeyUp(); });
    return QWidget::eventFilter(watched, event);
}

void ClassesTab::search(bool asTyped) {
    // With no column chosen (-1) an empty column is passed, which leaves the previous filter rule
    // in place and only switches filtering on or off.
    const int item = m_ui->cbCercaCLA->currentIndex();
    const QString typed = m_ui->eCercaCLA->text();
    PrefixSearch::apply(m_classes,
                        item >= 0 ? QString::fromUtf8(kSearchColumns[item].column) : QString(),
                        asTyped ? typed : typed.toUpper());
    ContaClassi();
}

void ClassesTab::eCercaCLAKeyUp() {
    search(false);
}

void ClassesTab::cbCercaCLAClick() {
    search(true);
}

void ClassesTab::bAzzeraCercaClassiClick() {
    clearSearch();
    ContaClassi();
}

void ClassesTab::clearSearch() {
    m_ui->eCercaCLA->clear();
    // No recount here; callers that need the count call ContaClassi themselves.
    m_classes.setFiltered(false);
}

void ClassesTab::reset() {
    clearSearch();
    // Unlike clearSearch, reset also puts the search back on the code column.
    m_ui->cbCercaCLA->setCurrentIndex(0);
}

void ClassesTab::DBGridCLATitleClick(const QString& field) {
    m_ui->DBGridCLA->sortByField(field);
}

void ClassesTab::DBGridCLADblClick() {
    // frameWidget is tested before the call because it may be unset; a missing widget, or one that
    // is not a tab widget, leaves the page unchanged.
    QWidget* found =
        m_context.frameWidget ? m_context.frameWidget(QStringLiteral("PageControl")) : nullptr;
    if (auto* pages = qobject_cast<QTabWidget*>(found))
        pages->setCurrentIndex(kMemberCardTab);
}

void ClassesTab::ContaClassi() {
    countListedRows(m_classes, m_ui->LabelNumClassi);
}

void ClassesTab::applyProfile(bool administrator) {
    m_ui->NavClaAdm->setVisible(administrator);
    m_ui->NavClaCol->setVisible(!administrator);
}
