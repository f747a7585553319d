/*
 * Builds the list page from widgets that it finds by object name. For each list k, bindRow links
 * Lk read-only to the member's label column and LkDES_edit to the list's name column in LISTEDES,
 * then wires four buttons whose list number travels in their "tag" property. The handlers read the
 * tag back and pass the number to MailingLists, which does the data work. eLk is the one edit that
 * is not bound to data: LChange copies the member's label into it whenever Lk changes.
 */
#include "MailingListsPage.h"

#include "MemberCardControls.h"
#include "appbase/AppContext.h"
#include "data/DataModule.h"
#include "ui_MailingListsPage.h"
#include "datawidgets/FieldLink.h"
#include "widgets/Guard.h"

namespace {

const char* const kTag = "tag";
constexpr int kRemoveTagBase = 100;

int tagOf(const QAbstractButton* button) {
    // The property is read as an int; a button that was never tagged gives 0, which labelColumn
    // rejects.
    return button->property(kTag).toInt();
}

} // namespace

MailingListsPage::MailingListsPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MailingListsPage>()), m_context(context),
      m_lists(context.dm, context.prompter) {
    m_ui->setupUi(this);
    Dataset& members = context.dm.ISC;
    FieldLink::bind(m_ui->COGN_Liste, members, QStringLiteral("COGN"), FieldLink::ReadOnly);
    FieldLink::bind(m_ui->NOME_Liste, members, QStringLiteral("NOME"), FieldLink::ReadOnly);
    FieldLink::bind(m_ui->NDATA_Liste, members, QStringLiteral("NDATA"), FieldLink::ReadOnly);
    for (int k = 1; k <= MailingLists::kCount; ++k)
        bindRow(k);
}

MailingListsPage::~MailingListsPage() = default;

template <typename T>
T* MailingListsPage::control(const QString& prefix, int k, const QString& suffix) const {
    // The name is built as prefix, number, suffix: "L", 3 and "DES_edit" give "L3DES_edit".
    // findChild returns null when no child has that name.
    return findChild<T*>(prefix + QString::number(k) + suffix);
}

void MailingListsPage::bindRow(int k) {
    DataModule& dm = m_context.dm;
    auto* label = control<QLineEdit>(QStringLiteral("L"), k);
    FieldLink::bind(label, dm.ISC, MailingLists::labelColumn(k), FieldLink::ReadOnly);
    // k is captured by value, so each row's signal calls LChange with its own list number.
    connect(label, &QLineEdit::textChanged, this, [this, k] { LChange(k); });

    auto* name = control<QLineEdit>(QStringLiteral("L"), k, QStringLiteral("DES_edit"));
    // The first name typed into an empty table makes its row.
    FieldLink::bind(name, dm.LISTEDES, MailingLists::nameColumn(k), FieldLink::CreatesFirstRow);

    connectButton(QStringLiteral("bSaveDesL%1").arg(k), k, &MailingListsPage::bSaveDesLClick);
    // The removal buttons carry 100 + k, and bCancListaClick subtracts it back: bCancL4 has tag
    // 104, which means list 4.
    connectButton(QStringLiteral("bCancL%1").arg(k), kRemoveTagBase + k,
                  &MailingListsPage::bCancListaClick);
    connectButton(QStringLiteral("bCancDesAll%1").arg(k), k, &MailingListsPage::bCancDesAllClick);
    connectButton(QStringLiteral("bSaveNomeL%1").arg(k), k, &MailingListsPage::bSaveNomeLClick);
}

void MailingListsPage::connectButton(const QString& name, int tag,
                                     void (MailingListsPage::*handler)(QAbstractButton*)) {
    auto* button = findChild<QAbstractButton*>(name);
    // The tag is set here, once, and the handler later reads it from the same button pointer that
    // the lambda captures.
    button->setProperty(kTag, tag);
    connect(button, &QAbstractButton::clicked, this,
            Guard::slot([this, button, handler] { (this->*handler)(button); }));
}

void MailingListsPage::LChange(int k) {
    const Dataset& members = m_context.dm.ISC;
    const QString column = MailingLists::labelColumn(k);
    // The label is copied only when the dataset is open, positioned on a row and holds a label;
    // otherwise eLk keeps its text.
    if (members.isActive() && members.currentPosition() >= 0 && !members.isNull(column))
        control<QLineEdit>(QStringLiteral("eL"), k)->setText(members.text(column));
}

void MailingListsPage::bSaveDesLClick(QAbstractButton* sender) {
    const int k = tagOf(sender);
    m_lists.assign(k, control<QLineEdit>(QStringLiteral("eL"), k)->text());
}

void MailingListsPage::bCancListaClick(QAbstractButton* sender) {
    m_lists.removeMember(tagOf(sender) - kRemoveTagBase);
}

void MailingListsPage::bCancDesAllClick(QAbstractButton* sender) {
    m_lists.removeLabelFromEveryone(tagOf(sender));
}

void MailingListsPage::bSaveNomeLClick(QAbstractButton*) {
    m_lists.saveNames(); // all eight names together, whichever button
}

void MailingListsPage::setEditable(bool editable) {
    // The whole PanelListe is switched, so the collaborator profile can browse the lists but not
    // change them.
    MemberCardControls::setControlsEnabled(m_ui->PanelListe, editable);
}
