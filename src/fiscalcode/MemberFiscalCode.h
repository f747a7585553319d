#pragma once

#include "common/Clock.h"

#include <QDate>
#include <functional>

class DataModule;
class Installation;
class Prompter;
struct DecodedCF;

// The fiscal-code operations on the current member (the current row of ISC, which the
// member card shows): compute the code from the birth data and store it, or fill the birth
// data from the stored code. Both look the municipality up in COMUNI. The operator's
// messages go through the prompter; database failures are thrown to the caller.
class MemberFiscalCode {
public:
    MemberFiscalCode(DataModule& dm, const Installation& installation, Prompter& prompter);

    // "Calcola CF": stores CF and NPROV. showNotice: end with the note that homocode
    // variants are not produced.
    void computeCode(bool showNotice);
    // "CF inverso": sets NDATA, SESSO, NCOM and NPROV from CF.
    void decodeCode();

    // Today's date, which decides the century of a two-digit year.
    std::function<QDate()> today = [] { return Clock::today(); };

private:
    bool openComuni();
    void InsDatiDaCF();
    void writeDecoded(const DecodedCF& decoded);

    DataModule& m_dm;
    const Installation& m_installation;
    Prompter& m_prompter;
};
