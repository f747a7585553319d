#pragma once

#include "common/Clock.h"

#include <QDate>
#include <QString>

// What a stored fiscal code says about its holder.
struct DecodedCF {
    enum class Status {
        Decoded,     // every field below is set
        WrongShape,  // the text fails ControllaCF; nothing else is set
        NotANumber,  // the day or year digits are not two digits; placeCode is set
        NoValidDate, // day, month letter and year form no calendar date; placeCode is set
    };
    Status status = Status::WrongShape;
    QChar sex;         // 'M', or 'F' when the day digits are above 40
    QDate birthDate;   // valid only when Decoded
    QString placeCode; // characters 12-15
    QString message;   // Italian explanation when not Decoded

    bool ok() const { return status == Status::Decoded; }
};

// The digit a character in one of a code's digit positions stands for: '0' to '9' as
// written, or the letter a homocode variant puts in its place (L=0, M=1, N=2, P=3, Q=4,
// R=5, S=6, T=7, U=8, V=9); -1 for anything else.
int fiscalCodeDigit(QChar c);

// Decodes sex, birth date and place code. A two-digit year later than today's year belongs
// to the 1900s, any other to the 2000s.
DecodedCF decodeFiscalCode(const QString& code, const QDate& today = Clock::today());
