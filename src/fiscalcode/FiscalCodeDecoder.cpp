/*
 * Reads sex, birth date and place code back out of a fiscal code. decodeFiscalCode first requires
 * the shape that ControllaCF accepts. It then reads the year and day digits, the month letter and
 * the place characters, stopping at the first failure with a status and an Italian message.
 * fiscalCodeDigit maps a digit-position character, homocode letters included, to its digit value.
 */
#include "FiscalCodeDecoder.h"

#include "FiscalCode.h"

#include <string>

namespace {

// The number written by two ASCII digits, or -1.
int twoDigits(QStringView text) {
    // Any character outside '0'-'9', including a homocode letter, gives -1.
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; };
    const int tens = digit(text[0]);
    const int units = digit(text[1]);
    return tens < 0 || units < 0 ? -1 : tens * 10 + units;
}

int fullYear(int yearDigits, const QDate& today) {
    // With a current year of 2024, digits 30 give 2030, which is later, so the result is 1930.
    // Digits 24 give 2024.
    return 2000 + yearDigits > today.year() ? 1900 + yearDigits : 2000 + yearDigits;
}

DecodedCF failure(DecodedCF result, DecodedCF::Status status, const QString& message) {
    result.status = status;
    result.message = message;
    return result;
}

} // namespace

int fiscalCodeDigit(QChar c) {
    static constexpr char16_t kHomocodeLetters[] = u"LMNPQRSTUV";
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    // Only the first ten letters are searched. 'P' is at index 3, so it gives 3.
    const auto letter = std::char_traits<char16_t>::find(kHomocodeLetters, 10, c.unicode());
    return letter ? int(letter - kHomocodeLetters) : -1;
}

DecodedCF decodeFiscalCode(const QString& code, const QDate& today) {
    DecodedCF result;
    if (!ControllaCF(code)) {
        return failure(result, DecodedCF::Status::WrongShape,
                       QStringLiteral("Il codice fiscale * %1 * non è valido.").arg(code));
    }
    const QStringView view(code);
    // The place code is set before the digit checks, so NotANumber and NoValidDate results still
    // carry it.
    result.placeCode = code.mid(11, 4);
    const int yearDigits = twoDigits(view.mid(6, 2));
    const int dayDigits = twoDigits(view.mid(9, 2));
    if (yearDigits < 0 || dayDigits < 0) {
        return failure(result, DecodedCF::Status::NotANumber,
                       QStringLiteral("L'anno o il giorno di nascita del codice fiscale "
                                      "* %1 * non sono numeri.")
                           .arg(code));
    }
    // Day digits 45 give 'F' and day 5. Exactly 40 stays 'M' with day 40, which then forms no
    // date.
    result.sex = dayDigits > 40 ? u'F' : u'M';
    const int day = dayDigits > 40 ? dayDigits - 40 : dayDigits;
    // indexOf gives -1 for a letter outside MesiARR, so the month becomes 0.
    const int month = QLatin1String(MesiARR).indexOf(code[8]) + 1;
    result.birthDate = QDate(fullYear(yearDigits, today), month, day);
    if (!result.birthDate.isValid()) { // also a letter not in MesiARR (month 0)
        result.birthDate = QDate();
        return failure(result, DecodedCF::Status::NoValidDate,
                       QStringLiteral("Il codice fiscale * %1 * non contiene una data di "
                                      "nascita valida.")
                           .arg(code));
    }
    result.status = DecodedCF::Status::Decoded;
    return result;
}
