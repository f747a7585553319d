/*
 * Shows the QUA descriptions in a one-column grid captioned Ruolo-qualifica and binds the
 * RUOLO_QUALIFICA editor to the DES column of the current QUA row; descriptionField hands that
 * editor out to callers.
 */
#include "MemberCardQualificationsPage.h"

#include "data/DataModule.h"
#include "ui_MemberCardQualificationsPage.h"
#include "datawidgets/FieldLink.h"

#include <QHeaderView>

MemberCardQualificationsPage::MemberCardQualificationsPage(DataModule& dm, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MemberCardQualificationsPage>()) {
    m_ui->setupUi(this);
    // Long descriptions wrap in the label.
    m_ui->LabelRuoloQualifica->setWordWrap(true);
    FieldLink::bind(m_ui->RUOLO_QUALIFICA, dm.QUA, QStringLiteral("DES"));
    m_ui->DBGridQUA->setDataset(dm.QUA,
                                {{QStringLiteral("DES"), QStringLiteral("Ruolo-qualifica")}});
    m_ui->DBGridQUA->horizontalHeader()->setStretchLastSection(true);
}

MemberCardQualificationsPage::~MemberCardQualificationsPage() = default;

QLineEdit* MemberCardQualificationsPage::descriptionField() const {
    return m_ui->RUOLO_QUALIFICA;
}
