/*
 * Builds the sixteen characters of an Italian fiscal code from surname, name, sex, birth date and
 * place code, and checks the shape of a given code. Surname and name are folded to unaccented
 * Latin, split into consonants and vowels by booleana, then cut or padded to three letters.
 * datePart adds year, month letter and day. GeneraCF upper-cases the joined parts and appends a
 * check character that sums per-position values over the first fifteen characters. ControllaCF
 * checks only which positions hold upper-case letters.
 */
#include "FiscalCode.h"

#include "AccentFolding.h"
#include "common/AppError.h"

namespace {

bool isUpperAscii(QChar c) {
    return c >= u'A' && c <= u'Z';
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Only a-z change; every other character, including already folded letters, stays as it is.
QString upperAscii(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

QString lettersOfClass(const QString& folded, CharClass wanted) {
    QString letters;
    for (const QChar c : folded) {
        if (booleana(c) == wanted)
            letters += c;
    }
    return letters;
}

// Odd positions: the same table serves the digits 0-9 and the letters A-J.
constexpr int kOddValues[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// Any character that is neither an ASCII digit nor an upper-case letter adds 0 to the sum.
int oddValue(QChar c) {
    if (isAsciiDigit(c))
        return kOddValues[c.unicode() - u'0'];
    if (isUpperAscii(c))
        return kOddValues[c.unicode() - u'A'];
    return 0;
}

// 'C' gives 2, '7' gives 7, and a lower-case letter gives 0.
int evenValue(QChar c) {
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (isUpperAscii(c))
        return c.unicode() - u'A';
    return 0;
}

} // namespace

CharClass booleana(QChar c) {
    const QChar upper = (c >= u'a' && c <= u'z') ? QChar(c.unicode() - u'a' + u'A') : c;
    if (!isUpperAscii(upper))
        return CharClass::Other;
    return QStringLiteral("AEIOU").contains(upper) ? CharClass::Vowel : CharClass::Consonant;
}

// "Rossi" gives the consonants "RSS" followed by the vowels "OI", so "RSSOI".
QString letterSequence(const QString& text) {
    const QString folded = foldLatinAccents(text);
    return lettersOfClass(folded, CharClass::Consonant) + lettersOfClass(folded, CharClass::Vowel);
}

// "Fo" has the sequence "FO", which for n = 0 is padded to "FOX".
QString leadingLetters(const QString& text, int n) {
    const int length = n + 3;
    return letterSequence(text).left(length).leftJustified(length, u'X');
}

QString surnamePart(const QString& surname) {
    return leadingLetters(surname, 0);
}

// "Gianfranco" has the consonants GNFRNC, so the first four letters "GNFR" give "GFR". "Luca" has
// only L and C, so it takes "LCU" from "LCUA".
QString namePart(const QString& name) {
    const QString consonants = lettersOfClass(foldLatinAccents(name), CharClass::Consonant);
    if (consonants.size() < 4)
        return leadingLetters(name, 0);
    // Four consonants or more: the first, third and fourth.
    const QString four = leadingLetters(name, 1);
    return QString(four[0]) + four[2] + four[3];
}

QString datePart(const QDate& birthDate, bool male) {
    if (!birthDate.isValid())
        throw AppError(QStringLiteral("Data di nascita non valida per il codice fiscale."));
    // The double modulo keeps the two digits in 0-99 even for a year below zero. 1985 gives 85,
    // and 2003 gives 3, padded to "03".
    const int yearDigits = (birthDate.year() % 100 + 100) % 100;
    // A female born on the 7th gets 47.
    const int day = birthDate.day() + (male ? 0 : 40);
    return QStringLiteral("%1%2%3")
        .arg(yearDigits, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(MesiARR[birthDate.month() - 1]))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QChar checkCharacter(const QString& first15) {
    int sum = 0;
    // A text shorter than fifteen characters sums only the characters it has.
    for (qsizetype i = 0; i < qMin<qsizetype>(first15.size(), 15); ++i) {
        // i is 0-based: even i are the odd positions 1, 3, ..., 15.
        sum += (i % 2 == 0) ? oddValue(first15[i]) : evenValue(first15[i]);
    }
    // A sum of 27 gives 27 % 26 = 1, which is the letter 'B'.
    return QChar(u'A' + sum % 26);
}

QString GeneraCF(const CFInput& input) {
    // The whole body is upper-cased before the check character is computed, because oddValue and
    // evenValue give 0 to lower-case letters.
    const QString body = upperAscii(surnamePart(input.surname) + namePart(input.name) +
                                    datePart(input.birthDate, input.male) + input.placeCode);
    // left(15) keeps the check character on the first fifteen characters even when the place code
    // is longer than four.
    return body + checkCharacter(body.left(15));
}

bool ControllaCF(const QString& text) {
    static const QString kPattern = QStringLiteral("1111110010010001");
    if (text.size() != kPattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '1' position must hold A-Z and a '0' position anything else, so a lower-case letter
        // fails at a '1' position.
        if (isUpperAscii(text[i]) != (kPattern[i] == u'1'))
            return false;
    }
    return true;
}
