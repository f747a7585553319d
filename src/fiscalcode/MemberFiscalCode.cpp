/*
 * Carries out "Calcola CF" and "CF inverso" on the current ISC row. computeCode reads the birth
 * fields and finds the birth municipality in COMUNI, asking the operator when several rows fit. It
 * then writes CF and NPROV and saves. decodeCode opens COMUNI, decodes the stored CF and writes
 * NDATA, SESSO, NCOM and NPROV. Both return silently when ISC is not active, and they speak to the
 * operator only through the Prompter.
 */
#include "MemberFiscalCode.h"

#include "ComuniRows.h"
#include "FiscalCode.h"
#include "FiscalCodeDecoder.h"
#include "appbase/Installation.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "data/DatabaseError.h"
#include "widgets/Guard.h"

namespace {

const QString kMandatoryCaption = QStringLiteral("Zelva: verifica dati obbligatori");
const QString kMandatoryText = QStringLiteral("Compila tutti i dati obbligatori:\n\r"
                                              "cognome, nome, sesso, data e comune di nascita.");
const QString kBirthPlaceCaption = QStringLiteral("Zelva: verifica del comune di nascita");
const QString kBirthPlaceText =
    QStringLiteral("Nessuna corrispondenza con il comune di nascita.\n\r"
                   "Controlla che il comune di nascita inserito sia esatto.");
const QString kLengthCaption = QStringLiteral("Zelva: verifica del codice fiscale");
const QString kLengthText = QStringLiteral("Errore nel calcolo del codice fiscale,\n\r"
                                           "Controlla i dati obbligatori inseriti.");
const QString kNoticeCaption = QStringLiteral("Zelva: calcolo del codice fiscale");
const QString kNoticeText = QStringLiteral(
    "N.B. Il C.F. calcolato è corretto dal punto di vista formale.\n\r"
    "Potrebbe però non corrispondere a quello fornito dall'Agenzia delle Entrate che lo "
    "modifica arbitrariamente nei casi di omocodia.");
const QString kNoComuniText =
    QStringLiteral("Il database con i codici dei comuni non è disponibile.");
const QString kConfirmCaption = QStringLiteral("Zelva: richiesta di conferma");
constexpr int kChoicePointSize = 12; // as the card's other pop-up menus

// The card's birth data, as "Calcola CF" reads them.
struct BirthData {
    QString surname;
    QString name;
    QString sex;
    QDate date;
    QString place;
    QString province;

    // A blank text counts as missing. The birth date is required too: the code is made of
    // it, and the operator's message names it.
    bool complete() const {
        // Sex must be exactly "M" or "F", so lower case or surrounding blanks count as missing.
        // The province is not required.
        return (sex == u"M" || sex == u"F") && !place.trimmed().isEmpty() &&
               !name.trimmed().isEmpty() && !surname.trimmed().isEmpty() && date.isValid();
    }
};

BirthData birthDataOf(const Dataset& isc) {
    return {isc.text(QStringLiteral("COGN")),  isc.text(QStringLiteral("NOME")),
            isc.text(QStringLiteral("SESSO")), isc.value(QStringLiteral("NDATA")).toDate(),
            isc.text(QStringLiteral("NCOM")),  isc.text(QStringLiteral("NPROV"))};
}

// "di COGNOME NOME" when the member has both, otherwise empty.
QString namePhrase(const Dataset& isc) {
    // These texts are not trimmed, so a surname made only of blanks still counts as present here.
    const QString surname = isc.text(QStringLiteral("COGN"));
    const QString name = isc.text(QStringLiteral("NOME"));
    if (surname.isEmpty() || name.isEmpty())
        return QString();
    return QStringLiteral("di %1 %2").arg(surname, name);
}

} // namespace

MemberFiscalCode::MemberFiscalCode(DataModule& dm, const Installation& installation,
                                   Prompter& prompter)
    : m_dm(dm), m_installation(installation), m_prompter(prompter) {}

void MemberFiscalCode::computeCode(bool showNotice) {
    Dataset& isc = m_dm.ISC;
    if (!isc.isActive())
        return;
    const BirthData birth = birthDataOf(isc);
    if (!birth.complete()) {
        m_prompter.warning(kMandatoryCaption, kMandatoryText);
        return;
    }
    // COMUNI is opened on every computation. A DatabaseError here goes to the caller, unlike in
    // openComuni.
    m_dm.OpenConnToComuni(m_installation.comuniTarget());
    const QVector<ComuneRecord> candidates =
        findBirthComuni(m_dm.COMUNI, birth.place, birth.date, birth.province);
    if (candidates.isEmpty()) {
        m_prompter.warning(kBirthPlaceCaption, kBirthPlaceText);
        return;
    }
    const std::optional<ComuneRecord> comune =
        candidates.size() == 1 ? candidates.first() : askBirthComune(candidates);
    if (!comune)
        return;
    const QString code =
        GeneraCF({birth.surname, birth.name, birth.sex == u"M", birth.date, comune->codCom});
    // NPROV is overwritten with the chosen row's province, which may differ from what the card
    // held.
    isc.edit();
    isc.setValue(QStringLiteral("NPROV"), comune->prov);
    isc.setValue(QStringLiteral("CF"), code);
    m_dm.SaveISC();
    // The stored value is checked after the save. A three-character place code gives a
    // 14-character body plus the check character, so a 15-character CF and this error.
    if (isc.text(QStringLiteral("CF")).size() != 16) {
        m_prompter.error(kLengthCaption, kLengthText);
        return;
    }
    if (showNotice)
        m_prompter.information(kNoticeCaption, kNoticeText);
}

// The name stands for several municipalities and nothing on the card tells which: the
// operator chooses, seeing province and code; closing the menu computes nothing.
std::optional<ComuneRecord>
MemberFiscalCode::askBirthComune(const QVector<ComuneRecord>& candidates) {
    // Entries keep the order of candidates, so a position in entries is also a position in
    // candidates.
    QStringList entries;
    for (const ComuneRecord& row : candidates)
        entries << comuneChoiceText(row);
    const std::optional<QString> chosen =
        m_prompter.chooseFromMenu(choiceAnchor, entries, kChoicePointSize);
    if (!chosen)
        return std::nullopt;
    // indexOf takes the first equal text. When two candidates have the same menu text, both
    // choices map to the first of them.
    const qsizetype index = entries.indexOf(*chosen);
    return index < 0 ? std::nullopt : std::optional<ComuneRecord>(candidates[index]);
}

void MemberFiscalCode::decodeCode() {
    if (!m_dm.ISC.isActive())
        return;
    // Nothing is decoded without COMUNI, because writeDecoded looks the place code up there.
    if (!openComuni()) {
        m_prompter.message(kNoComuniText);
        return;
    }
    InsDatiDaCF();
}

bool MemberFiscalCode::openComuni() {
    try {
        m_dm.OpenConnToComuni(m_installation.comuniTarget());
    } catch (const DatabaseError& e) {
        Guard::report(e); // the general handling shows why, the caller what it means
    }
    return m_dm.COMUNI.isActive();
}

void MemberFiscalCode::InsDatiDaCF() {
    Dataset& isc = m_dm.ISC;
    const QString code = isc.text(QStringLiteral("CF"));
    // today can be replaced, which changes the date that decides the century of a two-digit year.
    const DecodedCF decoded = decodeFiscalCode(code, today());
    if (decoded.status == DecodedCF::Status::WrongShape) {
        // Either answer ends here: a code of the wrong shape is never decoded.
        m_prompter.question(kConfirmCaption, QStringLiteral("Il codice fiscale * %1 * %2 non è "
                                                            "valido. \n\rVuoi continuare?")
                                                 .arg(code, namePhrase(isc)));
        return;
    }
    // NotANumber and NoValidDate write nothing, yet the save below runs for every status that
    // passed the shape check.
    if (decoded.ok())
        writeDecoded(decoded);
    m_dm.SaveISC();
    // Only NotANumber is reported, after the save, as an AppError carrying the decoder's message.
    if (decoded.status == DecodedCF::Status::NotANumber)
        throw AppError(decoded.message);
}

void MemberFiscalCode::writeDecoded(const DecodedCF& decoded) {
    Dataset& isc = m_dm.ISC;
    isc.edit();
    // NDATA and SESSO are set before the lookup, so they stay changed even when the place code
    // matches no row.
    isc.setValue(QStringLiteral("NDATA"), decoded.birthDate);
    isc.setValue(QStringLiteral("SESSO"), QString(decoded.sex));
    const QVector<ComuneRecord> rows =
        comuniRowsWhere(m_dm.COMUNI, QStringLiteral("CODCOM"), decoded.placeCode);
    if (rows.isEmpty())
        return;
    // A NULL COMUNE or PROV leaves the card's field as it was, while an empty one overwrites it.
    if (!rows.first().comune.isNull())
        isc.setValue(QStringLiteral("NCOM"), rows.first().comune);
    if (!rows.first().prov.isNull())
        isc.setValue(QStringLiteral("NPROV"), rows.first().prov);
}
