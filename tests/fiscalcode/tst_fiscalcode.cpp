/*
 * Exercises the fiscal code functions without any database or UI. surnamePart and namePart build
 * the three-letter parts, GeneraCF builds a whole code from a person's details, ControllaCF checks
 * a string's shape, and decodeFiscalCode reads sex, birth date and place back together with a
 * status. decodeFiscalCode takes today as an argument, so each row fixes the century choice
 * instead of the clock. The last test runs GeneraCF and decodeFiscalCode together over a century
 * of dates.
 */
#include "common/AppError.h"
#include "fiscalcode/FiscalCode.h"
#include "fiscalcode/FiscalCodeDecoder.h"

#include <QTest>

// Lets DecodedCF::Status be used as a QTest data column and compared with QCOMPARE.
Q_DECLARE_METATYPE(DecodedCF::Status)

class TestFiscalCode : public QObject {
    Q_OBJECT

private slots:
    void surnamePart_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("expected");
        QTest::newRow("consonants first") << "ROSSI"
                                          << "RSS";
        // Consonants come first, then vowels, then X padding up to three letters: FO gives F, O,
        // X.
        QTest::newRow("two letters") << "FO"
                                     << "FOX";
        QTest::newRow("one vowel and an apostrophe") << "O'"
                                                     << "OXX";
        QTest::newRow("apostrophe ignored") << "D'ANGELO"
                                            << "DNG";
        QTest::newRow("written together") << "DANGELO"
                                          << "DNG";
        QTest::newRow("space ignored") << "DE LUCA"
                                       << "DLC";
        // Non-letters are dropped before counting. O'NEIL-2 leaves ONEIL: the consonants N and L,
        // then the vowel O, give NLO.
        QTest::newRow("hyphen and digits ignored") << "O'NEIL-2"
                                                   << "NLO";
        // Accented letters fold to their base letter before being sorted into consonants and
        // vowels, and Æ expands to A and E.
        QTest::newRow("accented vowel folded") << "PÒ"
                                               << "POX";
        QTest::newRow("accented consonant folded") << "ŠÍMA"
                                                   << "SMI";
        QTest::newRow("cedilla and tilde") << "ÇÑÙ"
                                           << "CNU";
        QTest::newRow("ligature") << "Æ"
                                  << "AEX";
        // With no letters at all, the part is three X.
        QTest::newRow("no letters") << "'- 1"
                                    << "XXX";
    }
    void surnamePart() {
        QFETCH(QString, surname);
        QFETCH(QString, expected);
        QCOMPARE(::surnamePart(surname), expected);
    }

    void namePart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three consonants") << "MARIO"
                                          << "MRA";
        // With fewer than four consonants the name works like the surname: EVA has the one
        // consonant V, then E and A.
        QTest::newRow("leading vowel") << "EVA"
                                       << "VEA";
        QTest::newRow("two letters") << "AL"
                                     << "LAX";
        // Four or more consonants keep the first, third and fourth. GIANFRANCO has G, N, F, R, N,
        // C, which gives G, F, R.
        QTest::newRow("four consonants drop the second") << "GIANFRANCO"
                                                         << "GFR";
        // The space between names is dropped, so MARIA LUISA counts as one name with the
        // consonants M, R, L, S, giving M, L, S.
        QTest::newRow("two names together") << "MARIA LUISA"
                                            << "MLS";
        QTest::newRow("three consonants, no vowel") << "BRT"
                                                    << "BRT";
        QTest::newRow("accented vowel folded") << "ZOË"
                                               << "ZOE";
    }
    void namePart() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(::namePart(name), expected);
    }

    void GeneraCF_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("male");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("expected");
        QTest::newRow("male") << "ROSSI"
                              << "MARIO" << true << QDate(1985, 12, 10) << "A562"
                              << "RSSMRA85T10A562S";
        // Input case does not matter; the result is always upper case.
        QTest::newRow("lower case") << "rossi"
                                    << "mario" << true << QDate(1985, 12, 10) << "a562"
                                    << "RSSMRA85T10A562S";
        // For women 40 is added to the birth day, so day 5 becomes 45. For men the day stays two
        // digits with a leading zero, 05.
        QTest::newRow("female day + 40") << "BIANCHI"
                                         << "LAURA" << false << QDate(1970, 3, 5) << "F205"
                                         << "BNCLRA70C45F205V";
        QTest::newRow("male day with zero") << "BIANCHI"
                                            << "LAURA" << true << QDate(1970, 3, 5) << "F205"
                                            << "BNCLRA70C05F205R";
        QTest::newRow("foreign country") << "ROSSI"
                                         << "MARIO" << true << QDate(1985, 12, 10) << "Z404"
                                         << "RSSMRA85T10Z404L";
    }
    void GeneraCF() {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(bool, male);
        QFETCH(QDate, birth);
        QFETCH(QString, place);
        QFETCH(QString, expected);
        QCOMPARE(::GeneraCF({surname, name, male, birth, place}), expected);
    }

    void GeneraCFRefusesAnInvalidDate() {
        // An invalid birth date throws AppError instead of producing a code.
        QVERIFY_THROWS_EXCEPTION(AppError, ::GeneraCF({"ROSSI", "MARIO", true, QDate(), "A562"}));
    }

    void ControllaCF_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("correct") << "RSSMRA85T10A562S" << true;
        // Only the shape is checked, so a code whose last character differs from the computed one
        // still passes.
        QTest::newRow("wrong check character") << "RSSMRA85T10A562A" << true;
        QTest::newRow("lower case") << "rssmra85t10a562s" << false;
        // A letter where a day digit belongs fails the shape.
        QTest::newRow("homocode letter") << "RSSMRA85T1LA562S" << false;
        QTest::newRow("accented letter") << "RSSMRÀ85T10A562S" << false;
        QTest::newRow("15 characters") << "RSSMRA85T10A562" << false;
        QTest::newRow("17 characters") << "RSSMRA85T10A562SX" << false;
        QTest::newRow("empty") << "" << false;
    }
    void ControllaCF() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(::ControllaCF(text), expected);
    }

    void decodeFiscalCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<DecodedCF::Status>("status");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("place");
        // A fixed today makes the century of two-digit years known. With today in 2026, 26 gives
        // 2026 and 27 gives 1927; once today is in 2027, 27 gives 2027.
        const QDate today(2026, 6, 1);
        const auto decoded = DecodedCF::Status::Decoded;
        QTest::newRow("female") << "BNCLRA70C45F205V" << today << decoded << "F"
                                << QDate(1970, 3, 5) << "F205";
        QTest::newRow("male") << "BNCLRA70C05F205R" << today << decoded << "M" << QDate(1970, 3, 5)
                              << "F205";
        QTest::newRow("this year's digits")
            << "VRDGPP26A01H501M" << today << decoded << "M" << QDate(2026, 1, 1) << "H501";
        QTest::newRow("next year's digits")
            << "VRDGPP27A01H501N" << today << decoded << "M" << QDate(1927, 1, 1) << "H501";
        QTest::newRow("next year's digits, a year on")
            << "VRDGPP27A01H501N" << QDate(2027, 1, 1) << decoded << "M" << QDate(2027, 1, 1)
            << "H501";
        // A code of the wrong shape fills in nothing.
        QTest::newRow("lower case")
            << "bnclra70c45f205v" << today << DecodedCF::Status::WrongShape << "" << QDate() << "";
        // When the day or the year is not digits, the status is NotANumber and the sex stays
        // unset, but the place code is still read.
        QTest::newRow("day not a number")
            << "BNCLRA70C4_F205V" << today << DecodedCF::Status::NotANumber << "" << QDate()
            << "F205";
        QTest::newRow("year not a number")
            << "BNCLRA7/C45F205V" << today << DecodedCF::Status::NotANumber << "" << QDate()
            << "F205";
        // NoValidDate still reports the sex, which the day field decides even when the date fails:
        // day 72 means a woman born on day 32, which no month has.
        QTest::newRow("month letter not in table")
            << "BNCLRA70F45F205V" << today << DecodedCF::Status::NoValidDate << "F" << QDate()
            << "F205";
        QTest::newRow("day 00") << "BNCLRA70C00F205V" << today << DecodedCF::Status::NoValidDate
                                << "M" << QDate() << "F205";
        QTest::newRow("female day 32")
            << "BNCLRA70C72F205V" << today << DecodedCF::Status::NoValidDate << "F" << QDate()
            << "F205";
        // The digits 01 give 2001 here, which is not a leap year, so 29 February fails.
        QTest::newRow("29 February, common year")
            << "BNCLRA01B29F205V" << today << DecodedCF::Status::NoValidDate << "M" << QDate()
            << "F205";
    }
    void decodeFiscalCode() {
        QFETCH(QString, code);
        QFETCH(QDate, today);
        QFETCH(DecodedCF::Status, status);
        QFETCH(QString, sex);
        QFETCH(QDate, birth);
        QFETCH(QString, place);
        const DecodedCF d = ::decodeFiscalCode(code, today);
        QCOMPARE(d.status, status);
        // ok() must agree with an empty message, so every failing status carries text.
        QCOMPARE(d.ok(), d.message.isEmpty());
        // sex is a single character. A null one means no sex and is compared as an empty string.
        QCOMPARE(d.sex.isNull() ? QString() : QString(d.sex), sex);
        QCOMPARE(d.birthDate, birth);
        QCOMPARE(d.placeCode, place);
    }

    // Every birth date of the century before "today" survives a computation and a decoding.
    void decodingReversesTheComputation() {
        const QDate today(2026, 6, 1);
        // Runs from 1927-06-02 to 2026-06-01, so each two-digit year falls in one century only.
        // Each day is tried for both sexes.
        for (QDate birth = today.addYears(-99).addDays(1); birth <= today;
             birth = birth.addDays(1)) {
            for (const bool male : {true, false}) {
                const DecodedCF d =
                    ::decodeFiscalCode(::GeneraCF({"ROSSI", "MARIA", male, birth, "L736"}), today);
                // The birth date becomes the failure message, so a failure names the day.
                QVERIFY2(d.ok() && d.birthDate == birth && (d.sex == u'M') == male &&
                             d.placeCode == QStringLiteral("L736"),
                         qPrintable(birth.toString(Qt::ISODate)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFiscalCode)
#include "tst_fiscalcode.moc"
