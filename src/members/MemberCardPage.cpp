/*
 * Builds the member card's first page from its designer form and ties it to the members dataset
 * ISC. The constructor binds each editor listed in kFields to its column and fits digits-only key
 * filters. It wires the lookup-menu buttons to MemberLookupMenus and the quick-action buttons to
 * QuickActions, then gives the caption-less buttons icons. Every reset, removal, insertion or move
 * of ISC, and every setEditable call, runs updateControls, which enables the panel only when the
 * page is editable and a member is current.
 */
#include "MemberCardPage.h"

#include "MemberCardControls.h"
#include "MemberCardSave.h"
#include "widgets/SplitButton.h"
#include "appbase/AppContext.h"
#include "appbase/Installation.h"
#include "data/DataModule.h"
#include "ui_MemberCardPage.h"
#include "widgets/DateField.h"
#include "datawidgets/FieldLink.h"
#include "widgets/Guard.h"
#include "widgets/NumericKeyFilter.h"

#include <QStyle>

namespace {

// One row of kFields: the object name of the editor in the form, the ISC column it shows, and
// FieldLink option flags combined with |.
struct FieldBinding {
    const char* editor;
    const char* column;
    int options;
};

constexpr int RO = FieldLink::ReadOnly;
constexpr int UP = FieldLink::UpperCase;

// Each editor name must be a DateField or a QLineEdit in the form, since bindFields casts anything
// that is not a DateField straight to QLineEdit. For example, STATO gets RO | UP, so both the
// ReadOnly and UpperCase options apply.
const FieldBinding kFields[] = {{"ID_ISC2", "ID", RO},
                                {"NUMISC", "NUM", RO},
                                {"COGN", "COGN", 0},
                                {"NOME", "NOME", 0},
                                {"CF", "CF", 0},
                                {"SESSO", "SESSO", RO},
                                {"NDATA", "NDATA", 0},
                                {"NCOM", "NCOM", 0},
                                {"NPROV", "NPROV", UP},
                                {"TEL", "TEL", 0},
                                {"CELL", "CELL", 0},
                                {"EMAIL", "EMAIL", 0},
                                {"IND", "IND", 0},
                                {"CAP", "CAP", 0},
                                {"RCOM", "RCOM", 0},
                                {"RPROV", "RPROV", UP},
                                {"SEDE", "SEDE", RO},
                                {"COMUNE", "COMUNE", RO},
                                {"UFF", "UFF", RO},
                                {"GRADO", "GRADO", RO},
                                {"CODMAT", "CODMAT", RO},
                                {"SETTORE", "SETTORE", RO},
                                {"RUOLO", "RUOLO", RO},
                                {"ENTE", "ENTE", RO},
                                {"QUALIFICA", "QUALIFICA", RO},
                                {"STATO", "STATO", RO | UP},
                                {"PAGANTE", "PAGANTE", RO | UP},
                                {"CARTADOC", "CARTADOC", 0},
                                {"ISCDATA", "ISCDATA", 0},
                                {"MODDATA", "MODDATA", 0},
                                {"MODDATA2", "MODDATA2", 0},
                                {"PROV", "PROV", RO | UP},
                                {"USN", "USN", 0},
                                {"PSW", "PSW", FieldLink::Masked},
                                {"DENSIDI", "DENSIDI", RO},
                                {"MAT", "MAT", RO},
                                {"NOTE", "NOTE", 0}};

// Editors that get the digits-only key filter; the filter is given the Prompter.
const char* const kDigitsOnly[] = {"NUMISC", "CARTADOC", "TEL", "CELL", "CAP"};

} // namespace

MemberCardPage::MemberCardPage(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MemberCardPage>()), m_context(context),
      m_quickActions(context.dm, context.prompter),
      m_lookupMenus(context.dm, context.prompter, context.installation.homeCity()) {
    m_ui->setupUi(this);
    bindFields();
    connectLookupMenus();
    connectQuickActions();
    setButtonIcons();
    const Dataset* members = &context.dm.ISC;
    // Any of these four signals can change whether a member is current, so each one re-evaluates
    // the enabled state.
    connect(members, &Dataset::rowsReset, this, &MemberCardPage::updateControls);
    connect(members, &Dataset::rowRemoved, this, &MemberCardPage::updateControls);
    connect(members, &Dataset::rowInserted, this, &MemberCardPage::updateControls);
    connect(members, &Dataset::currentChanged, this, &MemberCardPage::updateControls);
}

MemberCardPage::~MemberCardPage() = default;

void MemberCardPage::bindFields() {
    Dataset& members = m_context.dm.ISC;
    for (const FieldBinding& b : kFields) {
        // The lookup is by object name over all descendants of the page, as named in the designer
        // form.
        QWidget* editor = findChild<QWidget*>(QString::fromLatin1(b.editor));
        if (auto* date = qobject_cast<DateField*>(editor))
            FieldLink::bind(date, members, QString::fromLatin1(b.column), b.options);
        else
            FieldLink::bind(static_cast<QLineEdit*>(editor), members, QString::fromLatin1(b.column),
                            b.options);
    }
    for (const char* name : kDigitsOnly)
        OnlyNumKeyPress::install(findChild<QWidget*>(QString::fromLatin1(name)),
                                 m_context.prompter);
    // SESSO starts disabled, ahead of any updateControls call.
    m_ui->SESSO->setEnabled(false);
    for (QLineEdit* field : {m_ui->STATO, m_ui->PAGANTE}) {
        // STATO and PAGANTE both pass their own editor and the new text to STATOChange on every
        // change, including text set by the data link, since textChanged also fires on
        // programmatic changes.
        connect(field, &QLineEdit::textChanged, this,
                [field](const QString& text) { MemberCardControls::STATOChange(field, text); });
    }
}

void MemberCardPage::connectLookupMenus() {
    // Each button is paired with the MemberLookupMenus handler it runs; the button itself is
    // passed on so the menu can be shown at it.
    const std::pair<QToolButton*, void (MemberLookupMenus::*)(QWidget*)> menus[] = {
        {m_ui->bMenuStatoIscrizione, &MemberLookupMenus::bCaricaMenuStatoIscrizioneClick},
        {m_ui->bMenuRuolo, &MemberLookupMenus::bCaricaMenuRuoloClick},
        {m_ui->bMenuGrado, &MemberLookupMenus::bCaricaMenuGradoClick},
        {m_ui->bMenuRuoloQualifica, &MemberLookupMenus::bCaricaMenuRuoloQualifica},
        {m_ui->bCaricaComune, &MemberLookupMenus::bCaricaComuneClick},
        {m_ui->bCaricaDenominazione, &MemberLookupMenus::bCaricaDenominazioneClick}};
    for (const auto& [button, handler] : menus) {
        makeSplitButton(button);
        connect(button, &QToolButton::clicked, this,
                Guard::slot([this, button, handler] { (m_lookupMenus.*handler)(button); }));
    }
}

void MemberCardPage::connectQuickActions() {
    // These handlers take no arguments; bVerificaMail is connected apart because it needs the
    // address.
    const std::pair<QToolButton*, void (QuickActions::*)()> actions[] = {
        {m_ui->bSexM, &QuickActions::bSexMClick},
        {m_ui->bSexF, &QuickActions::bSexFClick},
        {m_ui->bPaganteSI, &QuickActions::bPaganteSIClick},
        {m_ui->bPaganteNO, &QuickActions::bPaganteNOClick},
        {m_ui->bPaganteNull, &QuickActions::bPaganteNullClick},
        {m_ui->bGeneraCredenziali, &QuickActions::bGeneraCredenzialiClick},
        {m_ui->bCancellaCredenziali, &QuickActions::bCancellaCredenzialiClick},
        {m_ui->bCancCartaDoc, &QuickActions::bCancCartaDocClick},
        {m_ui->aLowercaseEmail, &QuickActions::bLowercaseEmailClick}};
    for (const auto& [button, handler] : actions) {
        connect(button, &QToolButton::clicked, this,
                Guard::slot([this, handler] { (m_quickActions.*handler)(); }));
    }
    // The address checked is the text in the EMAIL editor at the moment of the click, which may
    // not be saved yet.
    connect(m_ui->bVerificaMail, &QToolButton::clicked, this,
            Guard::slot([this] { m_quickActions.bVerificaMailClick(m_ui->EMAIL->text()); }));
}

void MemberCardPage::setButtonIcons() {
    // Buttons without a caption, and the two "Credenziali" buttons, are told apart by icons.
    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {m_ui->bVerificaMail, QStyle::SP_DialogApplyButton},
        {m_ui->bPaganteNull, QStyle::SP_LineEditClearButton},
        {m_ui->bGeneraCredenziali, QStyle::SP_BrowserReload},
        {m_ui->bCancellaCredenziali, QStyle::SP_LineEditClearButton},
        {m_ui->bCancCartaDoc, QStyle::SP_LineEditClearButton}};
    for (const auto& [button, pixmap] : icons) {
        // Text beside the icon keeps any caption visible next to the standard style icon.
        button->setIcon(style()->standardIcon(pixmap));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

void MemberCardPage::setEditable(bool editable) {
    // Stored before updateControls runs, which reads it for both the panel and the three
    // credential and document buttons.
    m_editable = editable;
    updateControls();
}

void MemberCardPage::updateControls() {
    // Every field and command of the card acts on the member shown: with none, none works,
    // except the actions that say so themselves.
    const bool enabled = m_editable && hasCurrentMember(m_context.dm);
    // Nothing to do when neither result changed: moving from one member to another while editable
    // keeps enabled true and returns here. The first call always continues, since
    // m_controlsEnabled starts empty.
    if (m_controlsEnabled == enabled && m_tellsWhyEnabled == m_editable)
        return;
    m_controlsEnabled = enabled;
    m_tellsWhyEnabled = m_editable;
    MemberCardControls::setControlsEnabled(m_ui->PanelIscritto, enabled);
    // SESSO is disabled again after setControlsEnabled, whatever that call did to it.
    m_ui->SESSO->setEnabled(false);
    // These three buttons follow only m_editable, not whether a member is shown.
    for (QWidget* tellsWhy :
         {m_ui->bGeneraCredenziali, m_ui->bCancellaCredenziali, m_ui->bCancCartaDoc})
        tellsWhy->setEnabled(m_editable);
}
