#pragma once

#include "FtpSettings.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FtpSettingsDialog;
}

// Asks the operator for the server and account when the settings file lacks them.
// The password field is masked; OK stays disabled until server and user are filled in.
class FtpSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit FtpSettingsDialog(const FtpSettings& current, QWidget* parent = nullptr);
    ~FtpSettingsDialog() override;

    FtpSettings settings() const;

private:
    void updateOkButton();

    std::unique_ptr<Ui::FtpSettingsDialog> ui;
};
