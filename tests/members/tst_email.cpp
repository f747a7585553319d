/*
 * Table-driven check of IsValidEmail. Each row pairs an address with the expected verdict, and
 * validity compares the two.
 */
#include "common/EmailAddress.h"

#include <QTest>

// The one formal check of e-mail addresses.
class TestEmail : public QObject {
    Q_OBJECT

private slots:
    void validity_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "mario.rossi@scuola.it" << true;
        QTest::newRow("upper-case domain") << "Mario.Rossi@SCUOLA.IT" << true;
        QTest::newRow("plus, underscore, hyphen") << "mario_rossi-1+news@scuola.it" << true;
        QTest::newRow("domain of two letters, dot, two letters") << "a@ab.cd" << true;
        // The domain needs at least five characters: "ab.cd" passes, while "b.it" fails.
        QTest::newRow("domain of 4 characters") << "a@b.it" << false;
        // "abc.d" fails because its dot is second to last, leaving one character after it.
        QTest::newRow("dot second-to-last in the domain") << "a@abc.d" << false;
        // Only the domain's first dot is checked: "ab.cd.e" passes even though it ends with a
        // single letter.
        QTest::newRow("only the first dot of the domain counts") << "a@ab.cd.e" << true;
        QTest::newRow("space") << "mario rossi@scuola.it" << false;
        // The address is checked as given, so a trailing space makes it invalid.
        QTest::newRow("trailing space, no trimming") << "mario@scuola.it " << false;
        QTest::newRow("accented letter") << QString::fromUtf8("mària@scuola.it") << false;
        QTest::newRow("no @") << "mario.scuola.it" << false;
        QTest::newRow("no dot in the domain") << "mario@scuolait" << false;
        QTest::newRow("double dot") << "mario..rossi@scuola.it" << false;
        QTest::newRow("dot before @") << "mario.@scuola.it" << false;
        QTest::newRow("double @") << "mario@@scuola.it" << false;
        QTest::newRow("second @") << "mario@scuola@it.it" << false;
        QTest::newRow("begins with a dot") << ".mario@scuola.it" << false;
        QTest::newRow("begins with @") << "@scuola.it" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validity() {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(address), valid);
    }
};

QTEST_GUILESS_MAIN(TestEmail)
#include "tst_email.moc"
