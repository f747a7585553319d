/*
 * Builds the member card's strip of two update buttons, each with a Tutti box and two counter
 * labels, and forwards clicks to the one OfficeRoleUpdates object it owns. Before each run,
 * updates() resets the counters of the button pressed and points the object's callbacks at them.
 * This way the office and role runs share one object yet each reports to its own labels.
 */
#include "OfficeRolePanel.h"

#include "OfficeRoleUpdates.h"
#include "appbase/AppContext.h"
#include "widgets/Guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

const QString kReadingHint = QStringLiteral("N° progressivo dell'iscritto in lettura");
const QString kUpdatedHint = QStringLiteral("N° progressivo degli iscritti aggiornati");

} // namespace

OfficeRolePanel::OfficeRolePanel(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_updates(std::make_unique<OfficeRoleUpdates>(context.dm, context.prompter)) {
    auto* layout = new QHBoxLayout(this);
    // The layout has to be installed before the add helpers run, since they place each widget
    // through layout().
    layout->setContentsMargins(0, 0, 0, 0);
    m_office = addButton(
        "bAggiornaUfficioISC", QStringLiteral("Ufficio"),
        QStringLiteral("Aggiorna il campo *Ufficio* in base al campo *Istituto (alias)*"));
    m_allOffices = addAllBox("cboxTuttiUfficio",
                             QStringLiteral("Metti la spunta per aggiornare il campo *Ufficio* di "
                                            "tutti gli iscritti selezionati"));
    m_officeReading = addCounter("LabelAggUfficio", kReadingHint);
    m_officeUpdated = addCounter("LabelAggUfficioTrovati", kUpdatedHint);
    m_role =
        addButton("bAggiornaRuolo", QStringLiteral("Ruolo"),
                  QStringLiteral("Aggiorna il campo *Ruolo* in base al campo *Ruolo-qualifica*"));
    m_allRoles = addAllBox("cboxTuttiCodiceStato", QString());
    m_roleReading = addCounter("LabelAggRuolo", kReadingHint);
    m_roleUpdated = addCounter("LabelAggRuoloTrovati", kUpdatedHint);
    layout->addStretch();
    connect(m_office, &QToolButton::clicked, this,
            Guard::slot([this] { bAggiornaUfficioISCClick(); }));
    connect(m_role, &QToolButton::clicked, this, Guard::slot([this] { bAggiornaRuoloClick(); }));
    // The recount is forwarded to the context's ContaIscritti only when one is set, so a run still
    // works without it.
    m_updates->countMembers = [this] {
        if (m_context.ContaIscritti)
            m_context.ContaIscritti();
    };
}

OfficeRolePanel::~OfficeRolePanel() = default;

QToolButton* OfficeRolePanel::addButton(const char* name, const QString& text,
                                        const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    layout()->addWidget(button);
    return button;
}

QCheckBox* OfficeRolePanel::addAllBox(const char* name, const QString& hint) {
    auto* box = new QCheckBox(QStringLiteral("Tutti"), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    layout()->addWidget(box);
    return box;
}

QLabel* OfficeRolePanel::addCounter(const char* name, const QString& hint) {
    auto* label = new QLabel(QStringLiteral("0"), this);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(hint);
    layout()->addWidget(label);
    return label;
}

OfficeRoleUpdates& OfficeRolePanel::updates(QLabel* reading, QLabel* updated) {
    reading->setText(QStringLiteral("0"));
    updated->setText(QStringLiteral("0"));
    // The callbacks capture the labels themselves. Each click replaces both callbacks, so only the
    // labels of the latest button pressed receive progress.
    m_updates->onReading = [reading](const QString& text) { reading->setText(text); };
    m_updates->onUpdated = [updated](int count) { updated->setText(QString::number(count)); };
    return *m_updates;
}

void OfficeRolePanel::bAggiornaUfficioISCClick() {
    OfficeRoleUpdates& run = updates(m_officeReading, m_officeUpdated);
    // The void cast gives both branches of the conditional the same type, discarding the count the
    // all-members run returns.
    m_allOffices->isChecked() ? void(run.updateOfficeOfAll()) : run.updateOfficeOfCurrent();
}

void OfficeRolePanel::bAggiornaRuoloClick() {
    OfficeRoleUpdates& run = updates(m_roleReading, m_roleUpdated);
    m_allRoles->isChecked() ? void(run.updateRoleOfAll()) : run.updateRoleOfCurrent();
}
