/*
 * Builds the account section by taking the frame's existing fields, found by object name, into the
 * places of its own placeholders, then wires the chooser and buttons to MailAccounts load and
 * store with prompts in between. The adopted widgets stay shared with the frame's owner: this
 * class keeps plain pointers to them and reads or fills them as a MailAccount through
 * activeAccount and showAccount. The constructor's order matters: setupUi creates the
 * placeholders, adoptFields replaces them and sets limits, and only then does connectControls hook
 * up signals that use the adopted fields. Typing is limited per field by validators and in the
 * signature box by limitSignature, while values set by the program pass whole.
 */
#include "MailAccountsSection.h"

#include "MailInstallation.h"
#include "appbase/AppContext.h"
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "common/Prompter.h"
#include "ui_MailAccountsSection.h"
#include "widgets/Guard.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

namespace {

const QString kRequiredCaption = QStringLiteral("Zelva: verifica campi obbligatori");
constexpr char16_t kPasswordMask = u'\u2022';

// Moves a field of the frame into the place held by a placeholder of the section.
template <typename Field>
Field* adopt(QWidget* group, const char* fieldName, QWidget* placeholder) {
    // A missing field stops the program through qFatal instead of returning null, so every later
    // use of the member pointers can rely on a widget.
    auto* field = group->findChild<Field*>(QLatin1String(fieldName));
    if (!field)
        qFatal("the account panel lacks %s", fieldName);
    if (group->layout())
        group->layout()->removeWidget(field);
    // The placeholder must sit in its parent widget's layout: replaceWidget puts the field in its
    // place there and returns the placeholder's layout item, which is deleted along with the
    // placeholder.
    delete placeholder->parentWidget()->layout()->replaceWidget(placeholder, field);
    delete placeholder;
    return field;
}

// Holds what is typed or pasted into a field to a number of characters. Unlike a maximum
// length it leaves alone a value set by the program: a longer value read from the settings
// file is shown, and stored again, whole.
class LengthLimit : public QValidator {
public:
    LengthLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    // Returning Invalid, never Intermediate, makes the line edit refuse the whole keystroke or
    // paste that would pass the limit; a value of exactly the limit is accepted.
    State validate(QString& input, int&) const override {
        return input.size() <= m_limit ? Acceptable : Invalid;
    }

private:
    int m_limit;
};

} // namespace

MailAccountsSection::MailAccountsSection(AppContext& context, QWidget* group)
    : QWidget(group), m_context(context), m_ui(std::make_unique<Ui::MailAccountsSection>()) {
    // setupUi must run first, since it creates the placeholders that adoptFields replaces.
    m_ui->setupUi(this);
    // The example host comes from the installation read from the settings' ini file and data
    // folder.
    m_ui->LabelSmtp->setText(
        QStringLiteral("SMTP * (es. %1)")
            .arg(MailInstallation(context.settings.ini(), context.settings.dataFolder().path())
                     .exampleSmtpHost()));
    adoptFields(group);
    connectControls();
}

MailAccountsSection::~MailAccountsSection() = default;

void MailAccountsSection::adoptFields(QWidget* group) {
    // The frame's own captions give way to the section's.
    for (QLabel* caption : group->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (group->layout())
            group->layout()->removeWidget(caption);
        caption->hide();
    }
    m_defAccount = adopt<QLineEdit>(group, "eDefAccount", m_ui->slotDefAccount);
    m_host = adopt<QLineEdit>(group, "eMailSMPT", m_ui->slotMailSMPT);
    m_port = adopt<QLineEdit>(group, "eMailPort", m_ui->slotMailPort);
    m_user = adopt<QLineEdit>(group, "eMailUsn", m_ui->slotMailUsn);
    m_password = adopt<QLineEdit>(group, "eMailPsw", m_ui->slotMailPsw);
    m_fromAddress = adopt<QLineEdit>(group, "eMailFromAddress", m_ui->slotMailFromAddress);
    m_fromName = adopt<QLineEdit>(group, "eMailFromName", m_ui->slotMailFromName);
    m_signature = adopt<QPlainTextEdit>(group, "eMailMemoFirma", m_ui->slotMailMemoFirma);
    // In a grid the section takes row 0 across every column; any other layout simply gets it
    // appended.
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout()))
        grid->addWidget(this, 0, 0, 1, grid->columnCount());
    else if (group->layout())
        group->layout()->addWidget(this);

    m_defAccount->setReadOnly(true);
    // One character holds the account numbers 1 and 2 that cbMailAccountClick writes.
    m_defAccount->setMaxLength(1);
    m_defAccount->setMaximumWidth(40);
    m_defAccount->setToolTip(QStringLiteral("Account di default registrato"));
    // Each validator is parented to its field, so it is deleted with it.
    for (const auto& [field, limit] :
         {std::pair{m_host, kHostLimit}, std::pair{m_port, kPortLimit},
          std::pair{m_user, kUserLimit}, std::pair{m_password, kPasswordLimit},
          std::pair{m_fromAddress, kFromAddressLimit}, std::pair{m_fromName, kFromNameLimit}})
        field->setValidator(new LengthLimit(limit, field));
    // The style property takes the mask's code point as a number, 8226 for U+2022.
    m_password->setStyleSheet(
        QStringLiteral("lineedit-password-character: %1;").arg(int(kPasswordMask)));
    m_signature->setMaximumHeight(QWIDGETSIZE_MAX);
    // The filter turns Enter into "<br>"; see eventFilter.
    m_signature->installEventFilter(this);
    // The section starts with the password hidden.
    maskPassword();
}

void MailAccountsSection::connectControls() {
    // activated fires only on the user's choice, not when the program sets the index.
    connect(m_ui->cbMailAccount, &QComboBox::activated, this,
            [this](int entry) { Guard::run([this, entry] { cbMailAccountClick(entry); }); });
    connect(m_ui->bSalvaAccount1, &QPushButton::clicked, this,
            Guard::slot([this] { SalvaAccount1(); }));
    connect(m_ui->bSalvaAccount2, &QPushButton::clicked, this,
            Guard::slot([this] { SalvaAccount2(); }));
    connect(m_ui->bPulisciCampiAccount, &QPushButton::clicked, this,
            Guard::slot([this] { bPulisciCampiAccountClick(); }));
    connect(m_ui->bMostraPsw, &QPushButton::clicked, this,
            Guard::slot([this] { bMostraPswClick(); }));
    connect(m_ui->bMsgFirmaDefault, &QPushButton::clicked, this,
            Guard::slot([this] { bMsgFirmaDefaultClick(); }));
    // Every change, typed or set by the program, passes through the limit.
    connect(m_signature, &QPlainTextEdit::textChanged, this, [this] { limitSignature(); });
}

MailAccount MailAccountsSection::activeAccount() const {
    MailAccount a;
    a.host = m_host->text();
    a.port = m_port->text();
    a.user = m_user->text();
    a.password = m_password->text();
    a.fromAddress = m_fromAddress->text();
    a.fromName = m_fromName->text();
    const QString signature = m_signature->toPlainText();
    // An empty box gives an empty list, not one empty line, so an empty box and an empty stored
    // signature look the same.
    if (!signature.isEmpty())
        a.signature = signature.split(u'\n');
    return a;
}

void MailAccountsSection::showAccount(const MailAccount& account) {
    m_host->setText(account.host);
    m_port->setText(account.port);
    m_user->setText(account.user);
    m_password->setText(account.password);
    m_fromAddress->setText(account.fromAddress);
    m_fromName->setText(account.fromName);
    // Lines are joined with '\n', the same separator activeAccount splits on.
    m_signature->setPlainText(account.signature.join(u'\n'));
}

void MailAccountsSection::maskPassword() {
    m_password->setEchoMode(QLineEdit::Password);
}

void MailAccountsSection::cbMailAccountClick(int entry) {
    // A negative entry means no item is chosen; nothing changes.
    if (entry < 0)
        return;
    // The combo's entries count from 0 and the accounts from 1: entry 1 loads account 2.
    const int account = entry + 1;
    // Masking before the fields are filled keeps a newly loaded password hidden even when the
    // previous one had been revealed.
    maskPassword();
    m_signature->clear();
    showAccount(MailAccounts::load(m_context.settings, account));
    // Choosing an account also makes it the default, written to the settings and shown in the
    // read-only field.
    m_context.settings.SaveDefaultAccount(QString::number(account));
    m_defAccount->setText(QString::number(account));
}

void MailAccountsSection::bSalvaAccountClick(int account) {
    const MailAccount values = activeAccount();
    // The check comes before the question, so an incomplete account never reaches the confirmation
    // or the settings.
    if (!values.isComplete()) {
        m_context.prompter.warning(kRequiredCaption,
                                   QStringLiteral("Uno o più campi obbligatori risultano vuoti."));
        return;
    }
    if (!m_context.prompter.question(
            QStringLiteral("Zelva: conferma registrazione account %1").arg(account),
            QStringLiteral("Salvare i dati inseriti come account %1 ?").arg(account)))
        return;
    // Reached only on confirmation; storing does not change the shown default account.
    MailAccounts::store(m_context.settings, account, values);
}

void MailAccountsSection::bPulisciCampiAccountClick() {
    // A default MailAccount empties all seven fields; the settings and the default account are
    // untouched.
    showAccount({});
}

void MailAccountsSection::bMostraPswClick() {
    const QString maker = m_context.installation.makerMailAccount();
    // An installation with no maker account refuses every request, and the comparison is with the
    // user field as it stands now, not with a stored account.
    if (maker.isEmpty() || m_user->text() != maker) {
        m_context.prompter.information(
            QStringLiteral("Zelva: verifica account"),
            QStringLiteral("Non sei abilitato a visualizzare la password di Ostrevia"));
        return;
    }
    // Each permitted click flips between masked and plain text.
    m_password->setEchoMode(m_password->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                          : QLineEdit::Password);
}

QStringList MailAccountsSection::signatureTemplate() const {
    const MailInstallation installation(m_context.settings.ini(),
                                        m_context.settings.dataFolder().path());
    // The "<br>" entries are lines of their own in the box, between the text lines.
    return {QStringLiteral("Cordiali saluti."),
            QStringLiteral("<br><br>"),
            QStringLiteral("Nome Cognome"),
            QStringLiteral("<br>"),
            installation.signatureRole(),
            QStringLiteral("<br>"),
            QStringLiteral("cell. ") + installation.signaturePhone()};
}

void MailAccountsSection::bMsgFirmaDefaultClick() {
    // Replaces the whole box; setPlainText fires textChanged, so limitSignature trims the template
    // too.
    m_signature->setPlainText(signatureTemplate().join(u'\n'));
}

// The box holds at most kSignatureLimit characters: what goes beyond is dropped where it
// was typed or pasted.
void MailAccountsSection::limitSignature() {
    const QString text = m_signature->toPlainText();
    const int excess = int(text.size()) - kSignatureLimit;
    if (excess <= 0)
        return;
    QTextCursor cursor = m_signature->textCursor();
    const int end = cursor.position();
    // Example: with 495 characters and a 15-character paste ending at position 300, excess is 10
    // and positions 290 to 300, the paste's last ten characters, are removed. When the caret is
    // nearer the start than excess, start stops at 0 and less is removed.
    const int start = std::max(0, end - excess);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // That leftover case is settled by cutting the end of the text.
    if (m_signature->toPlainText().size() > kSignatureLimit)
        m_signature->setPlainText(m_signature->toPlainText().left(kSignatureLimit));
}

// eMailMemoFirmaKeyPress: Enter types "<br>" instead of a line break.
bool MailAccountsSection::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key press, so the box never gets its line break; every other
    // event goes on to the base filter.
    if (watched == m_signature && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_signature->insertPlainText(QStringLiteral("<br>"));
            // Repaints the viewport so the inserted tag shows at once.
            m_signature->viewport()->update();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
