/*
 * Shows the current FTP settings in editable fields, and settings() reads them back as a new
 * FtpSettings. The constructor fills the fields first and only then ties server and user edits to
 * updateOkButton, so from then on the OK button follows FtpSettings::isComplete on every
 * keystroke.
 */
#include "FtpSettingsDialog.h"

#include "ui_FtpSettingsDialog.h"
#include "widgets/FocusColors.h"

#include <QPushButton>

FtpSettingsDialog::FtpSettingsDialog(const FtpSettings& current, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FtpSettingsDialog>()) {
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    ui->eServer->setText(current.host);
    ui->ePorta->setValue(current.port);
    ui->eUtente->setText(current.user);
    ui->ePassword->setText(current.password);
    ui->eFileCA->setText(current.caFile);
    ui->cbRichiediTLS->setChecked(current.requireTls);
    for (QWidget* field : {static_cast<QWidget*>(ui->eServer), static_cast<QWidget*>(ui->ePorta),
                           static_cast<QWidget*>(ui->eUtente), static_cast<QWidget*>(ui->ePassword),
                           static_cast<QWidget*>(ui->eFileCA)})
        FocusColors::bind(field);
    connect(ui->eServer, &QLineEdit::textChanged, this, &FtpSettingsDialog::updateOkButton);
    connect(ui->eUtente, &QLineEdit::textChanged, this, &FtpSettingsDialog::updateOkButton);
    // This first call is made by hand because the setText calls above ran before the connections,
    // so textChanged will only fire on later edits; without it OK would start enabled even when
    // the given settings lack a server or user.
    updateOkButton();
}

FtpSettingsDialog::~FtpSettingsDialog() = default;

// Host and CA path are trimmed here as FtpSettingsFile::save trims them, so a server made only of
// spaces counts as empty; user and password keep every character.
FtpSettings FtpSettingsDialog::settings() const {
    FtpSettings s;
    s.host = ui->eServer->text().trimmed();
    s.port = ui->ePorta->value();
    s.user = ui->eUtente->text();
    s.password = ui->ePassword->text();
    s.caFile = ui->eFileCA->text().trimmed();
    s.requireTls = ui->cbRichiediTLS->isChecked();
    return s;
}

void FtpSettingsDialog::updateOkButton() {
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(settings().isComplete());
}
