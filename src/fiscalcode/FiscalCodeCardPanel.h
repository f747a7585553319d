#pragma once

#include "MemberFiscalCode.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

// The fiscal-code controls of the member card, beside the CF field: "Calcola CF",
// "CF inverso" and the check box that hides the closing note of "Calcola CF".
class FiscalCodeCardPanel : public QWidget {
    Q_OBJECT
public:
    FiscalCodeCardPanel(DataModule& dm, const Installation& installation, Prompter& prompter,
                        QWidget* parent = nullptr);

    MemberFiscalCode& operations() { return m_operations; }

private:
    void bCalcolaCFClick();
    void bCalcolaCFinversoClick();

    MemberFiscalCode m_operations;
    QPushButton* m_bCalcolaCF;
    QPushButton* m_bCalcolaCFinverso;
    QCheckBox* m_cBoxDisclaimer;
};
