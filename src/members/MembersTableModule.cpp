/*
 * Manages the members table tab, which shows the members dataset (`dm.ISC`) in a grid, together
 * with its search bar and its filter bar. The constructor sets up the three forms and adds each to
 * a host frame named in `AppContext`. It then builds the grid and the filter menu and connects
 * every control, each handler going through `Guard`. Every search, option, menu entry, grade, date
 * or selection action either reopens `ISC` with a statement from `MemberFilters` or installs a row
 * predicate on it. Most of these actions then refresh the count label through `ContaIscritti` and
 * refit the columns. `ContaIscritti` and `SelectFromDBGridISC` are also published as `AppContext`
 * callbacks for the lifetime of this object.
 */
#include "MembersTableModule.h"

#include "MailingLists.h"
#include "MemberFilters.h"
#include "appbase/AppContext.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "datawidgets/DataGrid.h"
#include "datawidgets/FieldLink.h"
#include "datawidgets/ListCount.h"
#include "ui_MembersFilterBar.h"
#include "ui_MembersSearchBar.h"
#include "ui_MembersTableTab.h"
#include "widgets/Guard.h"

#include <QBoxLayout>
#include <QEvent>
#include <QSet>
#include <QTabWidget>

namespace {

// The typical values give the columns a width that shows names, numbers, addresses and
// schools whole when the columns are fitted.
const QVector<GridColumn> kColumns = {
    {"COGN", "Cognome"},
    {"NOME", "Nome", false, "MARIA GRAZIA"},
    {"CF", "Codice Fiscale"},
    {"SESSO", "Sesso"},
    {"NDATA", "Data nascita"},
    {"NCOM", "Comune nascita"},
    {"NPROV", "Prov. nascita"},
    {"IND", "Indirizzo"},
    {"CAP", "CAP"},
    {"RCOM", "Comune res."},
    {"RPROV", "Prov. res."},
    {"TEL", "Telefono"},
    {"CELL", "Cellulare", false, "333 1234567"},
    {"EMAIL", "Indirizzo email", false, "mariagrazia.rossi@posta.example.org"},
    {"GRADO", "Grado scol."},
    {"CODMAT", "Cod. materia"},
    {"SEDE", "Istituto (alias)", false, "SCUOLA MARIA AUSILIATRICE"},
    {"RUOLO", "Ruolo"},
    {"ENTE", "Ente"},
    {"ISCDATA", "Data iscrizione"},
    {"MODDATA", "Data modifica"},
    {"COMUNE", "Comune istituto"},
    {"SETTORE", "Settore"},
    {"STATO", "Stato"},
    {"USN", "Nome utente"},
    {"PSW", "Password", true},
    {"L1", "Lista 1"},
    {"L2", "Lista 2"},
    {"L3", "Lista 3"},
    {"L4", "Lista 4"},
    {"L5", "Lista 5"},
    {"L6", "Lista 6"},
    {"L7", "Lista 7"},
    {"L8", "Lista 8"},
    {"NOTE", "Note"},
    {"NUM", "N° matricola"},
    {"MAT", "Materia"},
    {"QUALIFICA", "Ruolo-qualifica"},
    {"UFF", "Ufficio"},
    {"PAGANTE", "Pagante"},
    {"ID", "ID"}};

// Default column set: shown at login and logout, and also entry 0 of `cbFiltroColonne`.
const QStringList kContactsGroup = {"COGN", "NOME",  "NDATA", "CELL",   "EMAIL",
                                    "SEDE", "RUOLO", "STATO", "PAGANTE"};

// Maps a `cbFiltroColonne` entry to the fields to show. Entries 0 to 4 are fixed groups. Any other
// index, including -1 from an empty combo, gives every field of `kColumns` in their declared
// order.
QStringList columnGroup(int entry) {
    switch (entry) {
    case 0:
        return kContactsGroup;
    case 1:
        return {"COGN", "NOME", "CF", "SESSO", "NDATA", "NCOM"};
    case 2:
        return {"COGN", "NOME", "IND", "CAP", "RCOM", "RPROV"};
    case 3:
        return {"COGN", "NOME", "STATO", "USN", "PSW"};
    case 4:
        return {"COGN", "NOME", "STATO", "L1", "L2",   "L3",     "L4",
                "L5",   "L6",   "L7",    "L8", "NOTE", "PAGANTE"};
    default: {
        QStringList all;
        // Built from `kColumns` so that the full set always matches the grid's column list.
        for (const GridColumn& c : kColumns)
            all << c.field;
        return all;
    }
    }
}

// Text colours of the sex and paying columns, taken from the row drawn.
QVariant memberCellStyle(const Dataset& ds, RowId row, const QString& field, int role) {
    // Only the text colour is styled; every other role gets an empty `QVariant`.
    if (role != Qt::ForegroundRole)
        return {};
    if (field == QLatin1String("SESSO")) {
        // Only the exact text "M" counts as male. Null, empty or any other value is drawn magenta.
        const bool male = ds.rowValue(row, ds.fieldIndex(field)).toString() == QLatin1String("M");
        return male ? QColor(0, 78, 152) : QColor(Qt::magenta);
    }
    if (field == QLatin1String("PAGANTE")) {
        // Only the exact text "SI" is green. "NO", null, empty or any other value is red.
        const bool paying =
            ds.rowValue(row, ds.fieldIndex(field)).toString() == QLatin1String("SI");
        return paying ? QColor(0, 128, 0) : QColor(Qt::red);
    }
    return {};
}

// Adds `content` to the frame's layout only when the frame exists and has a layout. Otherwise
// `content` is placed in no layout, but it is returned either way.
QWidget* placeIn(QWidget* frame, QWidget* content) {
    if (frame && frame->layout())
        frame->layout()->addWidget(content);
    return content;
}

} // namespace

// Order matters: `setupUi` must fill the Ui structs before `buildGrid` and `connectControls` read
// their widgets. The `AppContext` callbacks are installed only after all controls exist.
MembersTableModule::MembersTableModule(AppContext& context)
    : m_context(context), m_tab(new QWidget), m_searchBar(new QWidget), m_filterBar(new QWidget),
      m_tabUi(std::make_unique<Ui::MembersTableTab>()),
      m_searchUi(std::make_unique<Ui::MembersSearchBar>()),
      m_filterUi(std::make_unique<Ui::MembersFilterBar>()) {
    m_tabUi->setupUi(m_tab);
    m_searchUi->setupUi(m_searchBar);
    m_filterUi->setupUi(m_filterBar);
    placeIn(context.frameWidget(QStringLiteral("Tab1")), m_tab);
    placeIn(context.frameWidget(QStringLiteral("PanelConnMembri")), m_searchBar);
    placeIn(context.frameWidget(QStringLiteral("PanelSQL")), m_filterBar);
    buildGrid();
    buildFilterMenu();
    connectControls();
    // Lets other modules count and narrow the members through `AppContext` without holding this
    // object.
    m_context.ContaIscritti = [this] { ContaIscritti(); };
    m_context.SelectFromDBGridISC = [this] { SelectFromDBGridISC(); };
}

// Clears the callbacks so that nothing reached through `AppContext` calls into this object once it
// is destroyed.
MembersTableModule::~MembersTableModule() {
    m_context.ContaIscritti = nullptr;
    m_context.SelectFromDBGridISC = nullptr;
}

Dataset& MembersTableModule::members() {
    return m_context.dm.ISC;
}

DataGrid* MembersTableModule::grid() const {
    return m_tabUi->DBGridISC;
}

void MembersTableModule::buildGrid() {
    DataGrid* g = grid();
    g->setDataset(members(), kColumns);
    g->datasetModel()->setCellStyle(memberCellStyle);
    // Mouse releases arrive at the viewport and key releases at the grid itself. Both are watched
    // so that `eventFilter` can refresh the row label after either kind of move.
    g->viewport()->installEventFilter(this);
    g->installEventFilter(this);
    m_tabUi->NavISC1->setDataset(&members());
    m_tabUi->NavISC1->setVisibleButtons(Navigator::browseActions());
    FieldLink::bind(m_tabUi->ID_ISC1, members(), QStringLiteral("ID"), FieldLink::ReadOnly);
    // Defaults the change-date filter to today; `Tab1Show` resets it again each time the tab is
    // shown.
    m_tabUi->DataUltimaModifica->setNullableDate(Clock::today());
}

// Creates each submenu once, on the first item that names it, so submenus appear in the order of
// `menuItems`. Items with no submenu go on the top level. Each action is stored by tag so that
// `bSelezionaIscrittiClick` can rename it and `ShowTag` can read its caption. With a duplicate
// tag, the later action replaces the earlier one in `m_menuActions`.
void MembersTableModule::buildFilterMenu() {
    QFont font = m_filterMenu.font();
    font.setPointSize(12);
    m_filterMenu.setFont(font);
    QHash<QString, QMenu*> submenus;
    for (const MemberFilters::MenuItem& item : MemberFilters::menuItems()) {
        QMenu* parent = &m_filterMenu;
        if (!item.submenu.isEmpty()) {
            if (!submenus.contains(item.submenu))
                submenus.insert(item.submenu, m_filterMenu.addMenu(item.submenu));
            parent = submenus.value(item.submenu);
        }
        QAction* action = parent->addAction(item.caption);
        action->setObjectName(QStringLiteral("ShowTag%1").arg(item.tag));
        connect(action, &QAction::triggered, this,
                Guard::slot([this, tag = item.tag] { ShowTag(tag); }));
        m_menuActions.insert(item.tag, action);
    }
}

void MembersTableModule::connectControls() {
    Ui::MembersSearchBar& s = *m_searchUi;
    Ui::MembersFilterBar& f = *m_filterUi;
    Ui::MembersTableTab& t = *m_tabUi;
    // Typing is caught as key release in `eventFilter` rather than through a signal, so the search
    // runs after each key is released.
    s.eCercaIscritto->installEventFilter(this);
    // The combo's entries are rebuilt just before its popup opens, so that mailing-list names
    // reflect the current `LISTEDES` row.
    connect(s.cbCercaIscritto, &DropDownComboBox::aboutToShowPopup, this,
            Guard::slot([this] { cbCercaIscrittoDropDown(); }));
    connect(s.cbCercaIscritto, &QComboBox::activated, this,
            Guard::slot([this] { cbCercaIscrittoClick(); }));
    connect(s.bAzzeraCerca, &QToolButton::clicked, this,
            Guard::slot([this] { bAzzeraCercaClick(); }));
    for (QRadioButton* r : {s.Radio1, s.Radio2, s.Radio3})
        connect(r, &QRadioButton::clicked, this, Guard::slot([this] { RadioClick(); }));
    connect(s.bSelezionaIscritti, &QToolButton::clicked, this,
            Guard::slot([this] { bSelezionaIscrittiClick(); }));
    connect(f.bEsegui, &QPushButton::clicked, this, Guard::slot([this] { bEseguiClick(); }));
    connect(f.bTogglecbOrdine, &QToolButton::clicked, this,
            Guard::slot([this] { bTogglecbOrdineClick(); }));
    // Index `b` follows this array: 0 for `bUguale`, 1 for `bPrima`, 2 for `bDopo`. It is passed
    // on to `changeDateStatement`.
    const QPushButton* dateButtons[] = {t.bUguale, t.bPrima, t.bDopo};
    for (int b = 0; b < 3; ++b) {
        connect(dateButtons[b], &QPushButton::clicked, this,
                Guard::slot([this, b] { bFiltraPerUltimaModificaClick(b); }));
    }
    // These two signals carry an argument, which the lambda forwards inside `Guard::run`.
    connect(t.cbFiltroColonne, &QComboBox::activated, this,
            [this](int entry) { Guard::run([&] { cbFiltroColonneClick(entry); }); });
    connect(grid(), &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridISCTitleClick(field); }); });
    connect(grid(), &QAbstractItemView::doubleClicked, this,
            Guard::slot([this] { DBGridISCDblClick(); }));
    connect(t.bSelezionaTutti, &QPushButton::clicked, this,
            Guard::slot([this] { bSelezionaTuttiClick(); }));
    connect(t.bToggleGridIsc, &QToolButton::clicked, this,
            Guard::slot([this] { bToggleGridIscClick(); }));
    connect(t.bSelezionaFromRowToEnd, &QPushButton::clicked, this,
            Guard::slot([this] { bSelezionaFromRowToEndClick(); }));
    connect(t.bSelezionati, &QPushButton::clicked, this,
            Guard::slot([this] { bSelezionatiClick(); }));
    connect(t.bAutoSizeDBGridISC, &QToolButton::clicked, this,
            Guard::slot([this] { bAutoSizeDBGridISCClick(); }));
    // The page-change connection is made only when the host's `PageControl` frame is a
    // `QTabWidget`. `Tab1Show` runs only when the page that becomes current is the `Tab1` frame.
    if (auto* pages =
            qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControl")))) {
        connect(pages, &QTabWidget::currentChanged, this, [this, pages](int index) {
            if (pages->widget(index) == m_context.frameWidget(QStringLiteral("Tab1")))
                Guard::run([this] { Tab1Show(); });
        });
    }
}

// Only observes events: it always returns false, so the watched widgets still receive every key
// and mouse event.
bool MembersTableModule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && watched == m_searchUi->eCercaIscritto)
        Guard::run([this] { eCercaIscrittoKeyUp(); });
    else if ((event->type() == QEvent::KeyRelease && watched == grid()) ||
             (event->type() == QEvent::MouseButtonRelease && watched == grid()->viewport()))
        showRowNumber();
    return false;
}

// ---------------------------------------------------------------- login and counting

void MembersTableModule::onLogin() {
    // `setChecked` does not emit `clicked`, so checking `Radio1` here does not run `RadioClick`
    // and does not reopen the dataset.
    ContaIscritti();
    showColumns(kContactsGroup);
    m_searchUi->Radio1->setChecked(true);
    m_searchUi->cbCercaIscritto->setCurrentIndex(0);
}

void MembersTableModule::onLogout() {
    // The next login, whoever makes it, finds the table as a login leaves it: no search or
    // grade filter left on the closed dataset, the first option, the contacts columns.
    members().setFiltered(false);
    // Drops the search or grade predicate itself, not only its activation.
    members().setFilter(nullptr);
    m_searchUi->eCercaIscritto->clear();
    // Leaves only the first fixed caption in the combo; `cbCercaIscrittoDropDown` restores the
    // full list on the next popup.
    m_searchUi->cbCercaIscritto->clear();
    m_searchUi->cbCercaIscritto->addItem(MemberFilters::fixedSearchCaptions().first());
    m_searchUi->Radio1->setChecked(true);
    m_searchUi->SelectDataIsc->setNullableDate(QDate());
    for (QCheckBox* box : {m_filterUi->cb1, m_filterUi->cb2, m_filterUi->cb3, m_filterUi->cb4})
        box->setChecked(false);
    m_tabUi->cbFiltroColonne->setCurrentIndex(0);
    grid()->showOnly(kContactsGroup);
    // Resets the glyph to the empty box, so the next `bToggleGridIscClick` alternates from the
    // unselected state.
    m_tabUi->bToggleGridIsc->setText(QStringLiteral("☐"));
    m_tabUi->LabelRowNum->setText(QStringLiteral("Riga"));
    m_filterUi->LabelNumIscritti->setText(QStringLiteral("..."));
    m_filterUi->LabelSelezione->setText(QStringLiteral("..."));
}

void MembersTableModule::ContaIscritti() {
    countListedRows(members(), m_filterUi->LabelNumIscritti);
}

// `COGN` is set to 150 px after the auto-size, so that fixed width is not overwritten by the
// auto-size.
void MembersTableModule::fitColumns() {
    AutoSizeDBGrid(grid());
    grid()->setColumnWidthByField(QStringLiteral("COGN"), 150);
}

void MembersTableModule::showColumns(const QStringList& fields) {
    // The grid is hidden while columns are shown, hidden and resized, and shown again once they
    // are fitted.
    grid()->hide();
    grid()->showOnly(fields);
    fitColumns();
    grid()->show();
}

void MembersTableModule::bAutoSizeDBGridISCClick() {
    fitColumns();
}

// The count, and the fit when `fit` is set, run whether `open` succeeds or throws. If `open`
// throws, the exception is rethrown to the caller after the refresh.
void MembersTableModule::openAndCount(const std::function<void()>& open, bool fit) {
    try {
        open();
    } catch (...) {
        ContaIscritti();
        if (fit)
            fitColumns();
        throw;
    }
    ContaIscritti();
    if (fit)
        fitColumns();
}

void MembersTableModule::Tab1Show() {
    m_searchUi->cbCercaIscritto->setEnabled(true);
    m_searchUi->eCercaIscritto->setEnabled(true);
    AutoSizeDBGrid(grid());
    m_tabUi->DataUltimaModifica->setNullableDate(Clock::today());
}

// ---------------------------------------------------------------- search

QString MembersTableModule::listDescription(int list) const {
    // Returns an empty text when `LISTEDES` is closed or has no rows. Otherwise it reads the
    // list's name column from the current `LISTEDES` row.
    const Dataset& lists = m_context.dm.LISTEDES;
    if (!lists.isActive() || lists.isEmpty())
        return {};
    return lists.value(MailingLists::nameColumn(list)).toString();
}

// Rebuilds the combo as the fixed captions followed by one entry per list 1..`kCount` that has a
// non-empty description. Each list entry carries its label column as item data.
void MembersTableModule::cbCercaIscrittoDropDown() {
    DropDownComboBox* chooser = m_searchUi->cbCercaIscritto;
    const int current = chooser->currentIndex();
    // Blocks the combo's signals, so that clearing and refilling it does not fire `activated` or
    // index changes.
    const QSignalBlocker quiet(chooser);
    chooser->clear();
    chooser->addItems(MemberFilters::fixedSearchCaptions());
    for (int k = 1; k <= MailingLists::kCount; ++k) {
        const QString description = listDescription(k);
        if (!description.isEmpty())
            chooser->addItem(description, MailingLists::labelColumn(k));
    }
    // Restores the previous entry, clamped to the new range. For example, -1 becomes 0, and index
    // 7 with 5 entries becomes 4.
    chooser->setCurrentIndex(std::min(std::max(current, 0), chooser->count() - 1));
}

void MembersTableModule::cbCercaIscrittoClick() {
    applySearch();
}

void MembersTableModule::eCercaIscrittoKeyUp() {
    applySearch();
}

// Does nothing while `ISC` is closed. An empty text turns filtering off and moves to the first
// row. Any other text replaces the predicate on each call, so every key release re-filters the
// rows already loaded without reopening the dataset.
void MembersTableModule::applySearch() {
    Dataset& isc = members();
    if (!isc.isActive())
        return;
    const QString text = m_searchUi->eCercaIscritto->text();
    // An empty combo (index -1) is searched as entry 0.
    const int entry = std::max(m_searchUi->cbCercaIscritto->currentIndex(), 0);
    if (text.isEmpty()) {
        isc.setFiltered(false);
        isc.first();
    } else {
        isc.setFilter(MemberFilters::searchPredicate(
            isc, entry, text, m_searchUi->cbCercaIscritto->itemData(entry).toString()));
        isc.setFiltered(true);
    }
    ContaIscritti();
    fitColumns();
}

// ---------------------------------------------------------------- options and reset

int MembersTableModule::checkedOption() const {
    // Maps the checked radio button to an option: `Radio1`, or none checked, gives 0; `Radio2`
    // gives 1; `Radio3` gives 2.
    if (m_searchUi->Radio2->isChecked())
        return 1;
    return m_searchUi->Radio3->isChecked() ? 2 : 0;
}

void MembersTableModule::bAzzeraCercaClick() {
    m_searchUi->eCercaIscritto->clear();
    members().setFiltered(false);
    // Reopens with the reset statement of the current option. The fit is left to the line after
    // the label update.
    openAndCount([this] { members().open(MemberFilters::resetStatement(checkedOption())); }, false);
    m_filterUi->LabelSelezione->setText(QStringLiteral("..."));
    fitColumns();
}

void MembersTableModule::RadioClick() {
    static const char* const kLabels[] = {"TUTTI", "ISCRITTI", "ATA"};
    m_searchUi->eCercaIscritto->clear();
    members().setFiltered(false);
    const int option = checkedOption();
    // `checkedOption` returns only 0, 1 or 2, so the index always falls inside `kLabels`.
    m_filterUi->LabelSelezione->setText(QLatin1String(kLabels[option]));
    openAndCount([&] { members().open(MemberFilters::optionStatement(option)); }, true);
}

// ---------------------------------------------------------------- filter menu

void MembersTableModule::bSelezionaIscrittiClick() {
    // Renames each mailing-list item to the current description from `LISTEDES`. When that
    // description is empty, the item keeps the caption it already has.
    for (const MemberFilters::MenuItem& item : MemberFilters::menuItems()) {
        if (item.list > 0) {
            const QString description = listDescription(item.list);
            if (!description.isNull() && !description.isEmpty())
                m_menuActions.value(item.tag)->setText(description);
        }
    }
    m_filterUi->LabelSelezione->setText(QStringLiteral("..."));
    QWidget* button = m_searchUi->bSelezionaIscritti;
    // Pops the menu up at the button's lower-left corner, in global coordinates.
    m_filterMenu.popup(button->mapToGlobal(QPoint(0, button->height())));
}

void MembersTableModule::ShowTag(int tag) {
    const auto& items = MemberFilters::menuItems();
    const auto item =
        std::find_if(items.begin(), items.end(),
                     [tag](const MemberFilters::MenuItem& i) { return i.tag == tag; });
    // An unknown tag returns before anything is reset.
    if (item == items.end())
        return;
    Dataset& isc = members();
    isc.setFiltered(false);
    m_searchUi->eCercaIscritto->clear();
    m_searchUi->cbCercaIscritto->setCurrentIndex(0);
    // Because `setChecked` emits no `clicked`, the option's statement is not run; only the radio
    // mark changes.
    m_searchUi->Radio2->setChecked(true); // without running the option
    grid()->hide();
    const QDate enrolledBy = m_searchUi->SelectDataIsc->nullableDate();
    // Runs on success and on failure alike: it sets the label from the action's caption, counts,
    // fits and shows the grid again. This keeps the grid from staying hidden after an error.
    const auto finish = [&] {
        QString label = m_menuActions.value(tag)->text();
        if (tag == MemberFilters::kEnrolledByDateTag)
            label += QStringLiteral(": ") + formatShortDate(enrolledBy);
        m_filterUi->LabelSelezione->setText(label);
        ContaIscritti();
        fitColumns();
        grid()->show();
    };
    try {
        if (tag == MemberFilters::kSelectedTag) {
            // The selected-rows entry narrows to the grid's selection instead of running the
            // item's statement.
            SelectFromDBGridISC();
        } else if (tag == MemberFilters::kEnrolledByDateTag) {
            // A missing date is sent as a null value typed as `QDate`, so the parameter keeps its
            // date type rather than becoming an untyped null.
            isc.open(item->statement,
                     QVariantMap{{"ISCDATA", enrolledBy.isValid()
                                                 ? QVariant(enrolledBy)
                                                 : QVariant(QMetaType::fromType<QDate>())}});
        } else {
            isc.open(item->statement);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------- grade and date filters

void MembersTableModule::bEseguiClick() {
    Ui::MembersFilterBar& f = *m_filterUi;
    // With no school grade checked, the user is warned and `ISC` is left as it was.
    if (!f.cb1->isChecked() && !f.cb2->isChecked() && !f.cb3->isChecked() && !f.cb4->isChecked()) {
        m_context.prompter.warning(QStringLiteral("Zelva: controllo ordini di scuola"),
                                   QStringLiteral("Non ci sono ordini di scuola selezionati"));
        return;
    }
    Dataset& isc = members();
    // Loads the grade statement, then keeps rows on the client: a row passes only when its `GRADO`
    // is not null and its text is one of the accepted grades.
    isc.open(MemberFilters::kGradeStatement);
    const QStringList accepted = MemberFilters::acceptedGrades(MemberFilters::gradeCode(
        f.cb1->isChecked(), f.cb2->isChecked(), f.cb3->isChecked(), f.cb4->isChecked()));
    const int grado = isc.fieldIndex(QStringLiteral("GRADO"));
    // The set is captured by value in the predicate, so it outlives this call.
    const QSet<QString> values(accepted.begin(), accepted.end());
    isc.setFilter([grado, values](const Dataset& ds, RowId row) {
        const QVariant v = ds.rowValue(row, grado);
        return !v.isNull() && values.contains(v.toString());
    });
    isc.setFiltered(true);
    f.LabelSelezione->setText(
        QStringLiteral("ISCRITTI PER ORDINE DI SCUOLE SELEZIONATE (SENZA ATA)"));
    ContaIscritti();
    fitColumns();
}

void MembersTableModule::bTogglecbOrdineClick() {
    Ui::MembersFilterBar& f = *m_filterUi;
    const bool anyChecked =
        f.cb1->isChecked() || f.cb2->isChecked() || f.cb3->isChecked() || f.cb4->isChecked();
    // Any checked box clears all four, and none checked checks all four. For example, with only
    // `cb1` on, all four end up off.
    for (QCheckBox* box : {f.cb1, f.cb2, f.cb3, f.cb4})
        box->setChecked(!anyChecked);
}

void MembersTableModule::bFiltraPerUltimaModificaClick(int button) {
    members().setFiltered(false);
    const QDate date = m_tabUi->DataUltimaModifica->nullableDate();
    // The button index picks the comparison statement, and the date is bound as `DATA`; a null
    // date is sent as a typed null, as in `ShowTag`.
    openAndCount(
        [&] {
            members().open(
                MemberFilters::changeDateStatement(button),
                QVariantMap{{"DATA", date.isValid() ? QVariant(date)
                                                    : QVariant(QMetaType::fromType<QDate>())}});
        },
        false);
}

// ---------------------------------------------------------------- columns and grid

void MembersTableModule::cbFiltroColonneClick(int entry) {
    showColumns(columnGroup(entry));
}

void MembersTableModule::DBGridISCTitleClick(const QString& field) {
    // Sorting is delegated to the grid by field name, taken from the clicked title.
    grid()->sortByField(field);
}

void MembersTableModule::DBGridISCDblClick() {
    // Switches the host's page control to its second page.
    if (auto* pages =
            qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControl"))))
        pages->setCurrentIndex(1);
}

void MembersTableModule::showRowNumber() {
    // Shows the dataset's current record number.
    m_tabUi->LabelRowNum->setText(QStringLiteral("Riga %1").arg(members().recNo()));
}

// ---------------------------------------------------------------- selection

void MembersTableModule::bSelezionaTuttiClick() {
    Dataset& isc = members();
    // Moves to the last row only when the dataset is open and `toggleSelectAll` returns true.
    if (isc.isActive() && toggleSelectAll(isc))
        isc.last();
}

void MembersTableModule::bToggleGridIscClick() {
    DBGridSelectAll(grid());
    QToolButton* b = m_tabUi->bToggleGridIsc;
    // Alternates between the two glyphs; any other text becomes the empty box.
    b->setText(b->text() == QStringLiteral("☐") ? QStringLiteral("☑") : QStringLiteral("☐"));
}

void MembersTableModule::bSelezionaFromRowToEndClick() {
    Dataset& isc = members();
    // An empty selection stops with a message. Otherwise the selection is extended from the
    // current row to the last, with position -1 read as 0.
    if (isc.selection().isEmpty()) {
        m_context.prompter.message(QStringLiteral("Seleziona la riga da cui partire."));
        return;
    }
    isc.selection().selectMany(isc.rowIdsFrom(std::max(isc.currentPosition(), 0)));
}

void MembersTableModule::SelectFromDBGridISC() {
    Dataset& isc = members();
    // With nothing selected, the dataset is left unchanged.
    if (isc.selection().isEmpty())
        return;
    QVector<int> ids;
    QSet<int> chosen;
    const int idColumn = isc.fieldIndex(QStringLiteral("ID"));
    // Collects the `ID` of each selected row, both in selection order for the statement and as a
    // set for the fallback filter.
    for (const RowId row : isc.selection().ids()) {
        const int id = isc.rowValue(row, idColumn).toInt();
        ids << id;
        chosen.insert(id);
    }
    const QString statement = MemberFilters::selectionStatement(ids);
    // `selectionStatement` returns an empty text when it builds no statement for these ids; the
    // `kAllMembers` fallback below is used then.
    if (!statement.isEmpty()) {
        isc.open(statement);
    } else {
        // Too many members for one statement: the server returns them all in surname,
        // name order and the selected ones are kept.
        isc.openRestricted(
            MemberFilters::kAllMembers, [chosen](const QSqlRecord& record, const SqlRow& row) {
                return chosen.contains(row[record.indexOf(QStringLiteral("ID"))].toInt());
            });
    }
    // The selection is cleared only after the open succeeds, because a throwing open skips this
    // line.
    isc.selection().clear();
}

void MembersTableModule::bSelezionatiClick() {
    // Narrows to the selection, recounts and labels the result. The label is set even when nothing
    // was selected and the dataset stayed unchanged.
    SelectFromDBGridISC();
    ContaIscritti();
    m_filterUi->LabelSelezione->setText(QStringLiteral("SELEZIONATI"));
}
