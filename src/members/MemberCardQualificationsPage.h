#pragma once

#include <QWidget>
#include <memory>

class DataModule;
class QLineEdit;

namespace Ui {
class MemberCardQualificationsPage;
}

// Page "3. Ruolo-qualifica" of the member card: the descriptions of table QUALIFICA that
// the "Ruolo-qualifica" menu offers, in a grid, with the description being edited in
// RUOLO_QUALIFICA. Its navigator NavQualifica sits in the card's navigator bar.
class MemberCardQualificationsPage : public QWidget {
    Q_OBJECT
public:
    explicit MemberCardQualificationsPage(DataModule& dm, QWidget* parent = nullptr);
    ~MemberCardQualificationsPage() override;

    QLineEdit* descriptionField() const;

private:
    std::unique_ptr<Ui::MemberCardQualificationsPage> m_ui;
};
