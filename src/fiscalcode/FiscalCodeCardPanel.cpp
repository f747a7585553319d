/*
 * Lays out the two fiscal-code buttons and the notice check box in one row without margins, and
 * hands their clicks to a MemberFiscalCode that the panel owns. The panel points that object's
 * choiceAnchor at the "Calcola CF" button, so a municipality menu pops up there. On "Calcola CF"
 * it passes the check box state as whether the closing notice is shown. "CF inverso" calls
 * decodeCode.
 */
#include "FiscalCodeCardPanel.h"

#include "widgets/Guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The button is created as a child of parent, which deletes it. The object name lets it be found
// by name.
QPushButton* button(QWidget* parent, const char* objectName, const QString& caption,
                    const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setToolTip(hint);
    return b;
}

} // namespace

FiscalCodeCardPanel::FiscalCodeCardPanel(DataModule& dm, const Installation& installation,
                                         Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_operations(dm, installation, prompter),
      m_bCalcolaCF(button(this, "bCalcolaCF", QStringLiteral("Calcola CF"),
                          QStringLiteral("Calcola il codice fiscale (campi obbligatori: "
                                         "cognome, nome, sesso, data e comune di nascita)"))),
      m_bCalcolaCFinverso(button(this, "bCalcolaCFinverso", QStringLiteral("CF inverso"),
                                 QStringLiteral("Inserisci sesso, data, comune e prov. di "
                                                "nascita dal codice fiscale dell'iscritto "
                                                "selezionato"))),
      m_cBoxDisclaimer(new QCheckBox(this)) {
    setObjectName(QStringLiteral("FiscalCodeCardPanel"));
    // This must be set before the first click, because askBirthComune pops its menu at this
    // widget.
    m_operations.choiceAnchor = m_bCalcolaCF;
    m_cBoxDisclaimer->setObjectName(QStringLiteral("cBoxDisclaimer"));
    m_cBoxDisclaimer->setToolTip(QStringLiteral("Metti la spunta per non visualizzare il "
                                                "messaggio a fine calcolo del codice fiscale"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bCalcolaCF);
    layout->addWidget(m_bCalcolaCFinverso);
    layout->addWidget(m_cBoxDisclaimer);
    // Both clicks go through Guard::slot rather than calling the handlers directly, since
    // computeCode and decodeCode can throw.
    connect(m_bCalcolaCF, &QPushButton::clicked, this, Guard::slot([this] { bCalcolaCFClick(); }));
    connect(m_bCalcolaCFinverso, &QPushButton::clicked, this,
            Guard::slot([this] { bCalcolaCFinversoClick(); }));
}

void FiscalCodeCardPanel::bCalcolaCFClick() {
    // A checked box means the notice is hidden, so the flag passed is its negation.
    m_operations.computeCode(!m_cBoxDisclaimer->isChecked());
}

void FiscalCodeCardPanel::bCalcolaCFinversoClick() {
    m_operations.decodeCode();
}
