/*
 * Wires the users panel to the data module's UTN dataset: a navigator, three field editors and a
 * grid all show the same rows, and a role combo writes LEV on the current row. Each click handler
 * runs inside Guard, so a failure in one is handled there instead of escaping through the Qt event
 * loop.
 */
#include "UsersSection.h"

#include "ui_UsersSection.h"

#include "data/DataModule.h"
#include "datawidgets/FieldLink.h"
#include "widgets/Guard.h"

UsersSection::UsersSection(DataModule& dm, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::UsersSection>()), m_dm(dm) {
    ui->setupUi(this);
    ui->NavUTN->setDataset(&dm.UTN);
    ui->NavUTN->setVisibleButtons({Navigator::Insert, Navigator::Delete, Navigator::Post,
                                   Navigator::Cancel, Navigator::Refresh});
    // Before an insert, the focus goes to the user-name field, so the new row is typed starting
    // from its name.
    ui->NavUTN->beforeAction = [this](Navigator::Action action) {
        if (action == Navigator::Insert)
            ui->USN_U->setFocus();
    };
    FieldLink::bind(ui->USN_U, dm.UTN, QStringLiteral("USN"));
    FieldLink::bind(ui->PSW_U, dm.UTN, QStringLiteral("PSW"), FieldLink::Masked);
    // LEV cannot be typed here; it changes only through the role combo.
    FieldLink::bind(ui->LEV, dm.UTN, QStringLiteral("LEV"), FieldLink::ReadOnly);
    ui->DBGridUTN->setDataset(dm.UTN, {{"USN", QStringLiteral("Nome utente")},
                                       {"PSW", QStringLiteral("Password"), true},
                                       {"LEV", QStringLiteral("Ruolo")}});
    ui->cbRuoloUtente->setCurrentIndex(-1);
    connect(ui->cbRuoloUtente, &QComboBox::activated, this,
            [this](int index) { Guard::run([&] { cbRuoloUtenteClick(index); }); });
    connect(ui->bMostraTuttiUtenti, &QPushButton::clicked, this,
            Guard::slot([this] { bMostraTuttiUtentiClick(); }));
    connect(ui->DBGridUTN, &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridUTNTitleClick(field); }); });
}

UsersSection::~UsersSection() = default;

void UsersSection::cbRuoloUtenteClick(int index) {
    // Index -1 means no role is chosen (the combo starts that way), so the row is left untouched.
    if (index < 0)
        return;
    m_dm.UTN.edit();
    // Index 0 stores "A" and every other index stores "C"; for example, index 1 gives "C".
    m_dm.UTN.setValue(QStringLiteral("LEV"), index == 0 ? QStringLiteral("A") : QStringLiteral("C"));
    // The role is saved straight away through SaveUTN and is not left in edit.
    m_dm.SaveUTN();
}

void UsersSection::bMostraTuttiUtentiClick() {
    // Reopens UTN on every row of the table, replacing whatever narrower query it was showing.
    m_dm.UTN.open(QStringLiteral("SELECT * FROM UTN"));
}

void UsersSection::DBGridUTNTitleClick(const QString& field) {
    ui->DBGridUTN->sortByField(field);
}
