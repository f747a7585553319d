/*
 * Checks that EncryptStr and DecryptStr round-trip text under a ScrambleKey, and that the
 * scrambled form is upper-case hexadecimal with two digits per UTF-8 byte. It also checks how
 * DecryptStr treats lower case, an odd trailing digit and non-hex input. ScrambleKey::loadOrCreate
 * must create a key once, return the same key on later calls, and reject a malformed stored key.
 */
#include "common/AppError.h"
#include "common/IniFile.h"
#include "common/Scrambler.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestScrambler : public QObject {
    Q_OBJECT
    const ScrambleKey key{0x3A7C, 0xC1D3, 0x5E21};

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("password1");
        QTest::newRow("accents") << QStringLiteral("Perché così è già più àèìòù");
        QTest::newRow("section sign") << QStringLiteral("riga 1§riga 2§");
        QTest::newRow("quotes and blanks") << QStringLiteral("  \"a\" b ");
        QTest::newRow("outside Latin-1") << QStringLiteral("€ Ω 漢");
    }
    void roundTrip() {
        QFETCH(QString, text);
        const QString scrambled = EncryptStr(text, key);
        // Two hex digits per UTF-8 byte: "password1" is 9 bytes, so it scrambles to 18 characters,
        // and empty text gives empty output.
        QCOMPARE(scrambled.size(), text.toUtf8().size() * 2);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(scrambled).hasMatch());
        QCOMPARE(DecryptStr(scrambled, key), text);
        // Lower-case hex decodes to the same text.
        QCOMPARE(DecryptStr(scrambled.toLower(), key), text);
    }

    void differentKeysGiveDifferentTexts() {
        const ScrambleKey other{0x3A7D, 0xC1D3, 0x5E21};
        QVERIFY(EncryptStr(QStringLiteral("segreto"), key) !=
                EncryptStr(QStringLiteral("segreto"), other));
    }

    void oddLastCharacterIgnored() {
        const QString scrambled = EncryptStr(QStringLiteral("ab"), key);
        // A single digit after complete pairs is dropped, not treated as an error.
        QCOMPARE(DecryptStr(scrambled + u'7', key), QStringLiteral("ab"));
    }

    void nonHexadecimalFailsWithConversionError() {
        QVERIFY_THROWS_EXCEPTION(ConversionError, DecryptStr(QStringLiteral("0G12"), key));
        try {
            DecryptStr(QStringLiteral("zz"), key);
            QFAIL("no error");
        } catch (const ConversionError& e) {
            // The error message holds the bad input in upper case, so "zz" shows up as ZZ.
            QVERIFY(e.message().contains(QStringLiteral("ZZ")));
        }
    }

    void keySetIsCreatedOnceAndKept() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("k.ini")));
        const ScrambleKey first = ScrambleKey::loadOrCreate(ini, "INSTALLAZIONE", "ChiaveCodifica");
        const ScrambleKey again = ScrambleKey::loadOrCreate(ini, "INSTALLAZIONE", "ChiaveCodifica");
        QCOMPARE(first.toText(), again.toText());
        // A stored key of two numbers instead of three throws ConversionError on load.
        ini.writeString("INSTALLAZIONE", "ChiaveCodifica", "1,2");
        QVERIFY_THROWS_EXCEPTION(ConversionError,
                                 ScrambleKey::loadOrCreate(ini, "INSTALLAZIONE", "ChiaveCodifica"));
    }
};

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
