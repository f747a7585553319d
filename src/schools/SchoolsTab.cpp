/*
 * Binds SCU to two navigators, a detail panel of edit boxes and a grid, and drives several actions
 * on it: a prefix search, a kind filter that reloads SCU, a bulk kind code for the selected
 * schools, upper-casing of every name, and the pop-up menus of SchoolMenus. Searches, reloads and
 * bulk changes end by counting the listed rows, which leaves SCU on its first row. applyProfile
 * enables the panel's controls only for administrators, and the municipality and office buttons
 * also need a current school, re-checked whenever SCU's rows or its current row change.
 */
#include "SchoolsTab.h"

#include "PrefixSearch.h"
#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "datawidgets/FieldLink.h"
#include "datawidgets/ListCount.h"
#include "ui_SchoolsTab.h"
#include "widgets/Guard.h"
#include "widgets/NumericKeyFilter.h"
#include "widgets/SplitButton.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

using PrefixSearch::Case;

// One entry per cbCercaScuola item; the combo index is used directly as the array index, so the
// order must match the order in which captions are added.
struct SearchColumn {
    const char* caption;
    const char* column;
    Case keyCase; // how a key release converts the search text
};

// On a key release the text is converted per column: "via roma" becomes "VIA ROMA" under
// Indirizzo, e-mail text is lower-cased and phone text is left as typed.
const SearchColumn kSearchColumns[] = {
    {"Comune", "COMUNE", Case::Upper}, {"Istituto (alias)", "NOME", Case::Upper},
    {"E-mail", "MAIL", Case::Lower},   {"Telefono", "TEL", Case::AsTyped},
    {"Indirizzo", "IND", Case::Upper}, {"Dirigente Scolastico", "DS", Case::Upper},
    {"Reggente", "DSREG", Case::Upper}};

struct KindFilter {
    const char* caption;
    const char* sql; // null: the grid's selected schools
};

// Item order in cbFiltroScuole equals array order; the COD letters in the queries are the same
// codes that kKindCodes writes.
const KindFilter kKindFilters[] = {
    {"TUTTE", "SELECT * FROM SCU ORDER BY NOME"},
    {"SELEZIONATE", nullptr},
    {"COMPRENSIVI = C", "SELECT * FROM SCU WHERE COD='C' ORDER BY NOME"},
    {"SUPERIORI = S", "SELECT * FROM SCU WHERE COD='S' ORDER BY NOME"},
    {"PARITARIE = P", "SELECT * FROM SCU WHERE COD='P' ORDER BY NOME"},
    {"CPIA = A", "SELECT * FROM SCU WHERE COD='A' ORDER BY NOME"}};

struct KindCode {
    const char* caption;
    const char* code; // empty: the code is cleared
};

// The first entry has an empty caption and code, so picking it clears COD on the selected schools.
const KindCode kKindCodes[] = {{"", ""},
                               {"C = Comprensivo", "C"},
                               {"S = Superiore", "S"},
                               {"P = Paritaria", "P"},
                               {"A = CPIA", "A"}};

// The typical values give the columns a width that shows a school whole, at the first look
// and whenever "|=|" fits them.
const QVector<GridColumn> kGridColumns = {
    {"COD", "Cod."},
    {"NOME", "Istituto (alias)", false, "IC FIORANO MODENESE"},
    {"TIPO", "Tipologia", false, "PARITARIA"},
    {"UFF", "Ufficio", false, "ISTITUTO COMPRENSIVO CARPI ZONA NORD"},
    {"COMUNE", "Comune", false, "CASTELFRANCO EMILIA"},
    {"MAIL", "E-mail", false, "icsassuolo1@scuole.example.org"},
    {"IND", "Indirizzo", false, "VIA SAN FAUSTINO 123"},
    {"TEL", "Telefono", false, "059 1234567"},
    {"DS", "Dirigente Scolastico", false, "ROSSI MARIA GRAZIA"},
    {"DSREG", "Reggente", false, "ROSSI MARIA GRAZIA"}};

// What the bulk kind code did, for the operator.
QString codeSetText(const char* code, int schools) {
    // Singular and plural wording for the count, e.g. "1 scuola selezionata" against "3 scuole
    // selezionate".
    const QString count = schools == 1 ? QStringLiteral("1 scuola selezionata")
                                       : QStringLiteral("%1 scuole selezionate").arg(schools);
    if (*code == '\0')
        return QStringLiteral("Codice cancellato su %1.").arg(count);
    return QStringLiteral("Codice %1 inserito su %2.").arg(QString::fromUtf8(code), count);
}

// Firebird takes at most 1500 values in one IN list.
constexpr int kValuesPerInList = 1000;

// One placeholder per id, split into IN lists of at most kValuesPerInList joined with OR: 2500 ids
// give lists of 1000, 1000 and 500. With a count of 0 no list is built, so callers pass at least
// one id, as SelectFromDBGridSCU ensures.
QString schoolsWithIds(int count) {
    QStringList lists;
    for (int done = 0; done < count; done += kValuesPerInList) {
        const int n = std::min(kValuesPerInList, count - done);
        QStringList marks(n, QStringLiteral("?"));
        lists << QStringLiteral("ID IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    return QStringLiteral("SELECT * FROM SCU WHERE ") + lists.join(QStringLiteral(" OR "));
}

} // namespace

// m_menus shares the same context. setupUi must run before the set-up steps, which bind and
// connect its widgets; applyProfile(true) starts in the administrator layout until a profile is
// applied.
SchoolsTab::SchoolsTab(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SchoolsTab>()), m_context(context),
      m_schools(context.dm.SCU), m_menus(context) {
    m_ui->setupUi(this);
    setUpBar();
    setUpDetail();
    setUpGrid();
    connectHandlers();
    applyProfile(true);
}

SchoolsTab::~SchoolsTab() = default;

void SchoolsTab::setUpBar() {
    m_ui->NavScuAdm->setDataset(&m_schools);
    m_ui->NavScuCol->setDataset(&m_schools);
    // The collaborator navigator keeps only movement buttons.
    m_ui->NavScuCol->setVisibleButtons(
        {Navigator::First, Navigator::Prior, Navigator::Next, Navigator::Last});
    for (const KindFilter& filter : kKindFilters)
        m_ui->cbFiltroScuole->addItem(QString::fromUtf8(filter.caption));
    for (const SearchColumn& column : kSearchColumns)
        m_ui->cbCercaScuola->addItem(QString::fromUtf8(column.caption));
    // No search column at start: a search before one is chosen leaves the filter rule as it was
    // and only switches filtering on or off.
    m_ui->cbCercaScuola->setCurrentIndex(-1);
    m_ui->eCercaScuola->installEventFilter(this);
    // The ID is shown but cannot be typed into.
    FieldLink::bind(m_ui->ID_SCU, m_schools, QStringLiteral("ID"), FieldLink::ReadOnly);
}

void SchoolsTab::setUpDetail() {
    for (const KindCode& code : kKindCodes)
        m_ui->cbCodScuola->addItem(QString::fromUtf8(code.caption));
    // COD is read-only here; it changes only through cbCodScuola.
    FieldLink::bind(m_ui->COD_SCU, m_schools, QStringLiteral("COD"), FieldLink::ReadOnly);
    const std::pair<QLineEdit*, const char*> editable[] = {
        {m_ui->NOME_SCU, "NOME"},     {m_ui->TIPO_SCU, "TIPO"}, {m_ui->UFF_SCU, "UFF"},
        {m_ui->COMUNE_SCU, "COMUNE"}, {m_ui->MAIL_SCU, "MAIL"}, {m_ui->PEC_SCU, "PEC"},
        {m_ui->IND_SCU, "IND"},       {m_ui->TEL_SCU, "TEL"},   {m_ui->DS_SCU, "DS"},
        {m_ui->DSREG_SCU, "DSREG"}};
    for (const auto& [edit, field] : editable)
        FieldLink::bind(edit, m_schools, QString::fromUtf8(field));
    OnlyNumKeyPress::install(m_ui->TEL_SCU, m_context.prompter);
}

void SchoolsTab::setUpGrid() {
    m_ui->DBGridSCU->setDataset(m_schools, kGridColumns);
    // Fitting uses the typical values, so the first look already shows a school whole.
    m_ui->DBGridSCU->fitColumnWidths();
}

void SchoolsTab::connectHandlers() {
    Ui::SchoolsTab& ui = *m_ui;
    connect(ui.cbCercaScuola, &QComboBox::activated, this,
            Guard::slot([this] { cbCercaScuolaClick(); }));
    connect(ui.bAzzeraCercaScuole, &QToolButton::clicked, this,
            Guard::slot([this] { bAzzeraCercaScuoleClick(); }));
    connect(ui.cbFiltroScuole, &QComboBox::activated, this,
            Guard::slot([this] { cbFiltroScuoleClick(); }));
    connect(ui.cbCodScuola, &QComboBox::activated, this,
            Guard::slot([this] { cbCodScuolaClick(); }));
    connect(ui.bUppercaseDenIst, &QToolButton::clicked, this,
            Guard::slot([this] { bUppercaseDenIstClick(); }));
    connect(ui.bAutosizeDBScuole, &QToolButton::clicked, this,
            Guard::slot([this] { AutoSizeDBGrid(m_ui->DBGridSCU); }));
    connect(ui.DBGridSCU, &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridSCUTitleClick(field); }); });
    connect(ui.bComuneIstituto, &QToolButton::clicked, this,
            Guard::slot([this] { m_menus.bComuneIstitutoClick(m_ui->bComuneIstituto); }));
    makeSplitButton(ui.bMenuUfficio);
    makeSplitButton(ui.bTipo);
    connect(ui.bMenuUfficio, &QToolButton::clicked, this,
            Guard::slot([this] { m_menus.bCaricaMenuUfficio(m_ui->bMenuUfficio); }));
    connect(ui.bTipo, &QToolButton::clicked, this,
            Guard::slot([this] { m_menus.bTipoClick(m_ui->bTipo); }));
    // "Comune..." and "Ufficio..." act on the school shown; with none they are off.
    const auto enable = [this] { enableCurrentSchoolCommands(); };
    // Any reload, insertion, removal or move re-evaluates the two current-school buttons.
    connect(&m_schools, &Dataset::rowsReset, this, enable);
    for (auto signal : {&Dataset::rowInserted, &Dataset::rowRemoved, &Dataset::currentChanged})
        connect(&m_schools, signal, this, enable);
}

bool SchoolsTab::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases in the search box start a search; the event still reaches the base filter.
    if (watched == m_ui->eCercaScuola && event->type() == QEvent::KeyRelease)
        Guard::run([this] { eCercaScuolaKeyUp(); });
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- search

void SchoolsTab::search(bool asTyped) {
    const int item = m_ui->cbCercaScuola->currentIndex();
    const SearchColumn* chosen = item >= 0 ? &kSearchColumns[item] : nullptr;
    const QString typed = m_ui->eCercaScuola->text();
    // Only a key release converts the text; picking a column searches with the text as typed, so
    // "carpi" typed under Comune matches "CARPI..." on a key release but not on a column pick.
    const QString text =
        chosen && !asTyped ? PrefixSearch::converted(typed, chosen->keyCase) : typed;
    PrefixSearch::apply(m_schools, chosen ? QString::fromUtf8(chosen->column) : QString(), text);
    ContaScuole();
}

void SchoolsTab::eCercaScuolaKeyUp() {
    search(false);
}

void SchoolsTab::cbCercaScuolaClick() {
    search(true);
}

void SchoolsTab::bAzzeraCercaScuoleClick() {
    clearSearch();
    ContaScuole();
}

void SchoolsTab::clearSearch() {
    m_ui->eCercaScuola->clear();
    // No recount here; callers count when they need to.
    m_schools.setFiltered(false);
}

void SchoolsTab::reset() {
    clearSearch();
    m_ui->cbCercaScuola->setCurrentIndex(-1);
    // Index 0 is "TUTTE", but setting it does not reload SCU; only an activation does.
    m_ui->cbFiltroScuole->setCurrentIndex(0);
}

// ---------------------------------------------------------------- kind filter

void SchoolsTab::cbFiltroScuoleClick() {
    // Any kind filter first drops the search text and switches the search filter off.
    clearSearch();
    const int item = m_ui->cbFiltroScuole->currentIndex();
    if (item < 0)
        return;
    const KindFilter& filter = kKindFilters[item];
    // Stays true for the query filters; false only when "SELEZIONATE" finds no selected school,
    // and then the label keeps its old caption.
    bool reloaded = true;
    if (filter.sql)
        m_schools.open(QString::fromUtf8(filter.sql));
    else
        reloaded = SelectFromDBGridSCU();
    if (reloaded)
        showActiveFilter(QString::fromUtf8(filter.caption));
    // The count is refreshed whether or not SCU was reloaded.
    ContaScuole();
}

// LabelSelezione of the members table, when the window has one.
void SchoolsTab::showActiveFilter(const QString& caption) {
    // frameWidget may be unset, so it is tested before the call; a missing label is skipped.
    QWidget* found =
        m_context.frameWidget ? m_context.frameWidget(QStringLiteral("LabelSelezione")) : nullptr;
    if (auto* label = qobject_cast<QLabel*>(found))
        label->setText(caption);
}

bool SchoolsTab::SelectFromDBGridSCU() {
    // The selection is empty-checked before anything is read or reloaded.
    const std::vector<RowId>& selected = m_schools.selection().ids();
    if (selected.empty()) {
        m_context.prompter.warning(QStringLiteral("Zelva: controllo selezione"),
                                   QStringLiteral("Seleziona almeno una scuola"));
        return false;
    }
    const int idColumn = m_schools.fieldIndex(QStringLiteral("ID"));
    QVariantList ids;
    // The ID values are read while the selected rows are still loaded, because open replaces the
    // rows.
    for (const RowId school : selected)
        ids << m_schools.rowValue(school, idColumn);
    // The ids are bound in the same order as the placeholders schoolsWithIds writes.
    m_schools.open(schoolsWithIds(int(ids.size())), ids);
    return true;
}

// ---------------------------------------------------------------- bulk changes

void SchoolsTab::cbCodScuolaClick() {
    const int item = m_ui->cbCodScuola->currentIndex();
    if (item < 0)
        return;
    // A code is applied only to selected schools; with none the operator is warned.
    if (m_schools.selection().isEmpty()) {
        m_context.prompter.warning(QStringLiteral("Zelva: verifica scuole selezionate"),
                                   QStringLiteral("Seleziona uno o più scuole."));
        return;
    }
    // The current row is remembered because setCodeOfSelected and the count both move the cursor.
    const RowId current = m_schools.bookmark();
    const int changed = setCodeOfSelected(QString::fromUtf8(kKindCodes[item].code));
    ContaScuole(); // ends on the first school
    m_schools.selection().clear();
    // The selection is replaced by the previously current row, and only if it can still be
    // reached.
    if (m_schools.gotoBookmark(current))
        m_schools.selection().select(current);
    // The message reports the rows actually changed, which can be fewer than those selected.
    m_context.prompter.information(QStringLiteral("Zelva: codice scuole"),
                                   codeSetText(kKindCodes[item].code, changed));
}

int SchoolsTab::setCodeOfSelected(const QString& code) {
    // All the codes are held and then saved in one transaction: all or none.
    m_schools.setCachedUpdates(true);
    int changed = 0;
    try {
        const std::vector<RowId> selected = m_schools.selection().ids();
        for (const RowId school : selected) {
            // A school that can no longer be reached is skipped and not counted.
            if (!m_schools.gotoBookmark(school))
                continue;
            m_schools.edit();
            // An empty code stores NULL rather than an empty string.
            m_schools.setValue(QStringLiteral("COD"), code.isEmpty() ? QVariant() : code);
            ++changed;
        }
    } catch (...) {
        // A failure while editing drops every change held so far and turns caching off before
        // rethrowing, so nothing reaches the database.
        m_schools.cancelPendingChanges();
        m_schools.setCachedUpdates(false);
        throw;
    }
    // On success the held changes are written by SaveSCU.
    m_context.dm.SaveSCU();
    return changed;
}

void SchoolsTab::bUppercaseDenIstClick() {
    if (!m_context.prompter.question(QStringLiteral("Zelva: conferma modifiche"),
                                     QStringLiteral("Trasformare tutte le denominazioni degli "
                                                    "istituti in maiuscolo e togliere le "
                                                    "virgolette?")))
        return;
    DataModule& dm = m_context.dm;
    m_schools.checkBrowseMode(); // a name being typed is kept, then upper-cased too
    // Both statements run on the table through the scratch query, so they change every school, not
    // only those loaded or filtered; the second removes double quotes from the names.
    dm.FQ.execSql(QStringLiteral("UPDATE SCU SET NOME = UPPER(NOME)"));
    dm.FQ.execSql(QStringLiteral("UPDATE SCU SET NOME = REPLACE(NOME, '\"', '')"));
    // SCU is reloaded with every school, so a kind filter in force is dropped.
    m_schools.open(QStringLiteral("SELECT * FROM SCU"));
}

// ---------------------------------------------------------------- grid

void SchoolsTab::DBGridSCUTitleClick(const QString& field) {
    m_ui->DBGridSCU->sortByField(field);
}

void SchoolsTab::ContaScuole() {
    // Counting leaves SCU on its first row.
    countListedRows(m_schools, m_ui->LabelNumScuole);
}

void SchoolsTab::applyProfile(bool administrator) {
    // Kept for enableCurrentSchoolCommands, which runs again whenever SCU changes.
    m_administrator = administrator;
    // Only direct children of PanelScuole are switched; widgets inside them follow their parent's
    // enabled state.
    for (QWidget* control : m_ui->PanelScuole->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->setEnabled(administrator);
    m_ui->NavScuAdm->setVisible(administrator);
    m_ui->NavScuCol->setVisible(!administrator);
    // The grid is enabled in either profile, even if the loop above turned it off.
    m_ui->DBGridSCU->setEnabled(true);
    enableCurrentSchoolCommands();
}

void SchoolsTab::enableCurrentSchoolCommands() {
    // Both conditions are needed: an administrator with no current school gets the buttons
    // disabled too.
    const bool enabled = m_administrator && m_menus.hasCurrentSchool();
    m_ui->bComuneIstituto->setEnabled(enabled);
    m_ui->bMenuUfficio->setEnabled(enabled);
}
