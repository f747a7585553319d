/*
 * Builds a row of tool buttons, one per kLooks entry in table order, keyed by action in m_buttons.
 * A click goes through trigger(), which runs the optional beforeAction hook, the matching dataset
 * call and afterAction inside one Guard::run call, then re-evaluates the buttons. setDataset drops
 * the connections to the previous dataset, so only the current dataset's signals update the
 * buttons. updateButtons derives each button's enabled state from whether the dataset is active
 * and editing, and from its record number and row count.
 */
#include "Navigator.h"

#include "widgets/Guard.h"
#include "data/Dataset.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Look of one button. name becomes the object name after a "nav" prefix, for example navFirst.
struct ButtonLook {
    Navigator::Action action;
    const char* glyph;
    const char* name;
    const char* hint;
};

// The table's order is the on-screen order. Every Action needs an entry, because updateButtons
// reaches m_buttons for each one.
const ButtonLook kLooks[] = {
    {Navigator::First, "|◀", "First", "Va al primo record"},
    {Navigator::Prior, "◀", "Prior", "Va al record precedente"},
    {Navigator::Next, "▶", "Next", "Va al record successivo"},
    {Navigator::Last, "▶|", "Last", "Va all'ultimo record"},
    {Navigator::Insert, "+", "Insert", "Inserisci nuovo record"},
    {Navigator::Delete, "−", "Delete", "Elimina record"},
    {Navigator::Edit, "▲", "Edit", "Modifica record"},
    {Navigator::Post, "✔", "Post", "Salva modifiche in corso"},
    {Navigator::Cancel, "✘", "Cancel", "Cancella modifiche in corso"},
    {Navigator::Refresh, "↻", "Refresh", "Aggiorna dati"}};

} // namespace

QList<Navigator::Action> Navigator::browseActions() {
    return {First, Prior, Next, Last, Refresh};
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonLook& look : kLooks) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(look.glyph));
        b->setObjectName(QStringLiteral("nav") + QLatin1String(look.name));
        b->setToolTip(QString::fromUtf8(look.hint));
        b->setMinimumWidth(28);
        layout->addWidget(b);
        m_buttons.insert(look.action, b);
        // Each button captures its own action by value.
        connect(b, &QToolButton::clicked, this, [this, a = look.action] { trigger(a); });
    }
    updateButtons();
}

void Navigator::setDataset(Dataset* dataset) {
    // Disconnecting first keeps the previous dataset's signals from updating the buttons.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        m_connections << connect(dataset, &Dataset::currentChanged, this, &Navigator::updateButtons)
                      << connect(dataset, &Dataset::stateChanged, this, &Navigator::updateButtons)
                      << connect(dataset, &Dataset::rowsReset, this, &Navigator::updateButtons)
                      << connect(dataset, &Dataset::rowRemoved, this, &Navigator::updateButtons)
                      << connect(dataset, &Dataset::rowInserted, this, &Navigator::updateButtons);
    }
    // Also runs with a null dataset, and then every button is disabled.
    updateButtons();
}

void Navigator::setVisibleButtons(const QList<Action>& actions) {
    // Buttons not listed are hidden, and a hidden widget takes no room in the layout.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setVisible(actions.contains(Action(it.key())));
}

void Navigator::trigger(Action action) {
    // Without a dataset a press does nothing, not even the hooks.
    if (!m_dataset)
        return;
    // An exception from beforeAction or from the action ends the lambda, so afterAction is then
    // skipped.
    Guard::run([&] {
        if (beforeAction)
            beforeAction(action);
        perform(action);
        if (afterAction)
            afterAction(action);
    });
    // Re-evaluated here as well as on the dataset's signals, covering the hooks' effects too.
    updateButtons();
}

void Navigator::perform(Action action) {
    Dataset& ds = *m_dataset;
    switch (action) {
    case First: ds.first(); break;
    case Prior: ds.prior(); break;
    case Next: ds.next(); break;
    case Last: ds.last(); break;
    case Insert: ds.insert(); break;
    case Delete: ds.deleteRow(); break;
    case Edit: ds.edit(); break;
    case Post: ds.post(); break;
    case Cancel: ds.cancel(); break;
    case Refresh: ds.refresh(); break;
    }
}

void Navigator::updateButtons() {
    const bool active = m_dataset && m_dataset->isActive();
    const bool editing = active && m_dataset->isEditing();
    const bool hasRows = active && !m_dataset->isEmpty();
    // recNo counts from 1. With 3 rows at recNo 1, First and Prior are off while Next and Last are
    // on; at recNo 3 it is the reverse.
    const int recNo = active ? m_dataset->recNo() : 0;
    const int count = active ? m_dataset->recordCount() : 0;
    m_buttons[First]->setEnabled(hasRows && recNo > 1);
    m_buttons[Prior]->setEnabled(hasRows && recNo > 1);
    m_buttons[Next]->setEnabled(hasRows && recNo < count);
    m_buttons[Last]->setEnabled(hasRows && recNo < count);
    // Insert needs only an active dataset, so the first row of an empty one can be added.
    m_buttons[Insert]->setEnabled(active);
    m_buttons[Delete]->setEnabled(hasRows);
    // Edit is off while editing, and Post and Cancel are on only then.
    m_buttons[Edit]->setEnabled(hasRows && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(active);
}
