#pragma once

#include <QDate>
#include <QString>

// Computation and shape check of the Italian fiscal code (codice fiscale). Homocode variants
// are never produced.

// What a fiscal code is computed from.
struct CFInput {
    QString surname;
    QString name;
    bool male = true;
    QDate birthDate;
    QString placeCode; // CODCOM of the birth municipality or foreign country, as stored
};

// Classes of the characters of surname and name, after accents are folded: A, E, I, O, U
// in either case are vowels, the other letters a-z/A-Z consonants, the rest is ignored.
enum class CharClass { Vowel, Consonant, Other };
CharClass booleana(QChar c);

// Month letters, January to December.
inline constexpr char MesiARR[] = "ABCDEHLMPRST";

// The letter sequence of a text: its consonants, then its vowels, in order of appearance.
QString letterSequence(const QString& text);

// The first n + 3 characters of the letter sequence, completed with "X" (n = 0 for the
// surname part, n = 1 for the name part).
QString leadingLetters(const QString& text, int n);

// Positions 1-3 and 4-6 (letters in the case of the input).
QString surnamePart(const QString& surname);
QString namePart(const QString& name);

// Positions 7-11: two-digit year, month letter, day (day + 40 for a female). Throws
// AppError when the date is not valid.
QString datePart(const QDate& birthDate, bool male);

// The check character of the first fifteen characters of a code (upper case).
QChar checkCharacter(const QString& first15);

// The 16-character code in upper case (as long as the place code has four characters).
// Throws AppError when the birth date is not valid.
QString GeneraCF(const CFInput& input);

// True when the text has the shape of a fiscal code: 16 characters, upper-case letters in
// positions 1-6, 9, 12 and 16, no letter elsewhere. The check character is not compared.
bool ControllaCF(const QString& text);
