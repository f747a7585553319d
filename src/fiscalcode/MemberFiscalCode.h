#pragma once

#include "ComuneChoice.h"
#include "common/Clock.h"

#include <QDate>
#include <functional>
#include <optional>

class DataModule;
class Installation;
class Prompter;
class QWidget;
struct DecodedCF;

// The fiscal-code operations on the current member (the current row of ISC, which the
// member card shows): compute the code from the birth data and store it, or fill the birth
// data from the stored code. Both look the municipality up in COMUNI. The operator's
// messages go through the prompter; database failures are thrown to the caller.
class MemberFiscalCode {
public:
    MemberFiscalCode(DataModule& dm, const Installation& installation, Prompter& prompter);

    // "Calcola CF": stores CF and NPROV. showNotice: end with the note that homocode
    // variants are not produced. When the birth municipality's name stands for several
    // municipalities and the card's province does not tell which, the operator chooses.
    void computeCode(bool showNotice);
    // "CF inverso": sets NDATA, SESSO, NCOM and NPROV from CF.
    void decodeCode();

    // Today's date, which decides the century of a two-digit year.
    std::function<QDate()> today = [] { return Clock::today(); };
    // Where the choice of a birth municipality pops up (the "Calcola CF" button).
    QWidget* choiceAnchor = nullptr;

private:
    std::optional<ComuneRecord> askBirthComune(const QVector<ComuneRecord>& candidates);
    bool openComuni();
    void InsDatiDaCF();
    void writeDecoded(const DecodedCF& decoded);

    DataModule& m_dm;
    const Installation& m_installation;
    Prompter& m_prompter;
};
