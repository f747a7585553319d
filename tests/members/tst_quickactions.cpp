/*
 * Drives the member card's one-click buttons through MemberCardRig. Each test seeds members into
 * the embedded database, starts the rig, moves to a member and clicks a button by object name. It
 * then reads the stored columns back and inspects what the fake prompter recorded. Any question a
 * click asks must be answered in advance with answerYes or answerNo, and last() returns the
 * caption, text and kind of the latest call. The FixedClock member supplies the date that MODDATA2
 * is compared against. The credential formulas are also checked directly, without the window.
 */
#include "MemberCardRig.h"
#include "support/FixedClock.h"
#include "members/QuickActionCredentials.h"

#include <QDate>
#include <QRegularExpression>

using Kind = FakePrompter::Kind;

// The one-click actions of the member card: flags, credentials, e-mail check and
// lower-casing, on the real main window and an embedded database.
class TestQuickActions : public QObject {
    Q_OBJECT
    FixedClock clock;

private slots:
    // Every test runs with an Italian default QLocale, set once before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Each row gives a button, the column it writes and the value expected afterwards. The invalid
    // QVariant in the last row means the button must store NULL, not an empty string.
    void flagButtonsSaveAtOnce_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("M") << "bSexM"
                           << "SESSO" << QVariant("M");
        QTest::newRow("F") << "bSexF"
                           << "SESSO" << QVariant("F");
        QTest::newRow("paying") << "bPaganteSI"
                                << "PAGANTE" << QVariant("SI");
        QTest::newRow("not paying") << "bPaganteNO"
                                    << "PAGANTE" << QVariant("NO");
        QTest::newRow("paying unknown") << "bPaganteNull"
                                        << "PAGANTE" << QVariant();
    }
    void flagButtonsSaveAtOnce() {
        QFETCH(QString, button);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        MemberCardRig rig;
        // Both members start as F and SI, so the M and NO rows show a real change. The F and SI
        // rows show that a click still stamps MODDATA2 when the value is unchanged.
        rig.addMember(1, {{"COGN", "ROSSI"}, {"SESSO", "F"}, {"PAGANTE", "SI"}});
        rig.addMember(2, {{"COGN", "VERDI"}, {"SESSO", "F"}, {"PAGANTE", "SI"}});
        rig.start();
        rig.gotoMember(2);
        rig.click(button);
        // Both null-ness and text are compared because a null value and an empty string give the
        // same toString.
        QCOMPARE(rig.stored(2, column).isNull(), value.isNull());
        QCOMPARE(rig.stored(2, column).toString(), value.toString());
        QCOMPARE(rig.stored(2, "MODDATA2").toDate(), clock.today());
        // Member 1 keeps a null MODDATA2, so the click writes only the current record.
        QVERIFY(rig.stored(1, "MODDATA2").isNull());
        // Flag buttons save without showing any question or message.
        QVERIFY(rig.prompter().calls().isEmpty());
    }

    // userName joins the ID's digits and the drawn number's digits, then keeps the first 8
    // characters. For example, 123 and 4567890 give "1234567890", which is cut to "12345678",
    // while 123 and 45 give "12345", which is short enough to stay whole. password is the drawn
    // number as text.
    void credentialTexts_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::newRow("cut to 8") << qint64(123) << 4567890 << "12345678"
                                  << "4567890";
        QTest::newRow("small draw") << qint64(123) << 45 << "12345"
                                    << "45";
        QTest::newRow("ID of 9 digits") << qint64(123456789) << 7 << "12345678"
                                        << "7";
        QTest::newRow("largest draws") << qint64(1) << 9999999 << "19999999"
                                       << "9999999";
    }
    void credentialTexts() {
        QFETCH(qint64, id);
        QFETCH(int, drawn);
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QCOMPARE(QuickActionCredentials::userName(id, drawn), userName);
        QCOMPARE(QuickActionCredentials::password(drawn), password);
        // password is cut to 8 characters too: nine nines come back as eight.
        QCOMPARE(QuickActionCredentials::password(999999999), QStringLiteral("99999999"));
    }

    // For ID 123, the 8-character cut leaves room for up to five drawn digits after "123". A
    // nine-digit ID already fills the cut, so the name is its first eight digits whatever the
    // draw.
    void generatingCredentials_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("prefixPattern");
        QTest::newRow("ID 123") << 123 << "123\\d{0,5}";
        QTest::newRow("ID of 8 digits or more") << 123456789 << "12345678";
    }
    void generatingCredentials() {
        QFETCH(int, id);
        QFETCH(QString, prefixPattern);
        MemberCardRig rig;
        // The old USN and PSW values cannot match the digit patterns checked below, so passing
        // those checks proves they were overwritten.
        rig.addMember(id, {{"COGN", "ROSSI"}, {"NOME", "ANNA"}, {"USN", "old"}, {"PSW", "old"}});
        rig.addMember(9, {{"COGN", "VERDI"}});
        rig.start();
        rig.gotoMember(id);
        rig.prompter().answerYes();
        rig.click("bGeneraCredenziali");
        QCOMPARE(rig.prompter().last().caption,
                 QStringLiteral("Zelva: conferma inserimento nuove credenziali"));
        // The expected text has two "\n\r" breaks and an accented letter, which is why it is built
        // with fromUtf8.
        QCOMPARE(
            rig.prompter().last().text,
            QString::fromUtf8("Generare nuove credenziali per ROSSI ANNA ?\n\r\n\rN.B. Eventuali "
                              "credenziali già inserite verranno sovrascritte."));
        const QString usn = rig.stored(id, "USN").toString();
        const QString psw = rig.stored(id, "PSW").toString();
        // The ^ and $ anchors force the whole user name to match the pattern, not just its start;
        // on failure the name is printed.
        QVERIFY2(QRegularExpression("^" + prefixPattern + "$").match(usn).hasMatch(),
                 qPrintable(usn));
        QVERIFY2(QRegularExpression("^\\d{1,8}$").match(psw).hasMatch(), qPrintable(psw));
        // The ISC dataset reached through rig.dm() must show the same user name as the table, so
        // the in-memory row is updated as well as the database.
        QCOMPARE(rig.dm().ISC.text("USN"), usn);

        // Two draws in a row never repeat (a clock-seeded generator would).
        rig.gotoMember(9);
        rig.prompter().answerYes();
        rig.click("bGeneraCredenziali");
        // For member 9, seeded with only a surname, the question names no one and uses the generic
        // wording instead.
        QVERIFY(rig.prompter().last().text.startsWith(
            "Generare nuove credenziali per iscritto selezionato ?"));
        QVERIFY(rig.stored(9, "PSW").toString() != psw);
    }

    // An empty question marks generation, whose caption and wording the previous test already
    // checks. The "before" map holds the columns seeded for the member and checked after the
    // answer.
    void questionsDecide_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question"); // empty: asked above with its own caption
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<bool>("yesClears"); // false: Yes writes new values
        QTest::newRow("generate") << "bGeneraCredenziali"
                                  << "" << QVariantMap{{"USN", "u1"}, {"PSW", "p1"}} << false;
        QTest::newRow("remove credentials") << "bCancellaCredenziali"
                                            << "Cancellare le credenziali di ROSSI ANNA ?"
                                            << QVariantMap{{"USN", "u1"}, {"PSW", "p1"}} << true;
        QTest::newRow("teacher card") << "bCancCartaDoc"
                                      << "Cancellare il campo Carta Docente di ROSSI ANNA ?"
                                      << QVariantMap{{"CARTADOC", 1}} << true;
    }
    void questionsDecide() {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QVariantMap, before);
        QFETCH(bool, yesClears);
        // Each row runs twice on a fresh rig, answering No and then Yes, so both branches start
        // from the same seeded member.
        for (const bool yes : {false, true}) {
            MemberCardRig rig;
            QVariantMap member = before;
            // The map overload of insert adds surname and name to the seeded columns.
            member.insert({{"COGN", "ROSSI"}, {"NOME", "ANNA"}});
            rig.addMember(1, member);
            rig.start();
            // The answer is primed before the click because the question is asked during it.
            yes ? rig.prompter().answerYes() : rig.prompter().answerNo();
            rig.click(button);
            // Whatever the answer, exactly one question is asked per click.
            QCOMPARE(rig.prompter().count(Kind::Question), 1);
            if (!question.isEmpty()) {
                QCOMPARE(rig.prompter().last().caption,
                         QStringLiteral("Zelva: conferma modifiche"));
                QCOMPARE(rig.prompter().last().text, question);
            }
            // After No, every seeded column must read as seeded. After Yes, it must be null when
            // yesClears is set, and different from the seeded value otherwise.
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QVariant stored = rig.stored(1, it.key());
                if (!yes)
                    QCOMPARE(stored.toString(), it.value().toString());
                else if (yesClears)
                    QVERIFY(stored.isNull());
                else
                    QVERIFY(stored.toString() != it.value().toString());
            }
        }
    }

    // Rows with an empty message name buttons that must stay silent on an empty table; every other
    // button must show exactly its message.
    void noMembersNoChange_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("generate")
            << "bGeneraCredenziali"
            << "Impossibile generare le credenziali: gli iscritti non sono ancora stati inseriti.";
        QTest::newRow("remove") << "bCancellaCredenziali"
                                << "Impossibile cancellare le credenziali: gli iscritti non sono "
                                   "ancora stati inseriti.";
        QTest::newRow("teacher card") << "bCancCartaDoc"
                                      << "Impossibile cancellare il campo Carta Docente: gli "
                                         "iscritti non sono ancora stati inseriti.";
        QTest::newRow("sex button") << "bSexM"
                                    << "";
        QTest::newRow("lower case") << "aLowercaseEmail"
                                    << "";
    }
    void noMembersNoChange() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        MemberCardRig rig;
        // No member is added, so every button acts on an empty ISC.
        rig.start();
        rig.click(button);
        if (message.isEmpty()) {
            QVERIFY(rig.prompter().calls().isEmpty());
        } else {
            QCOMPARE(rig.prompter().calls().size(), 1);
            QCOMPARE(rig.prompter().last().kind, Kind::Message);
            QCOMPARE(rig.prompter().last().text, message);
        }
        // Both the table and the dataset must still be empty afterwards, so no button inserts a
        // row to act on.
        QCOMPARE(rig.count("SELECT COUNT(*) FROM ISC"), 0);
        QVERIFY(rig.dm().ISC.isEmpty());
    }

    void checkingTheCardAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << "Anna@Scuola.IT"
                               << "L'indirizzo e-mail è formalmente corretto.";
        QTest::newRow("invalid") << "anna@b.it"
                                 << "L'indirizzo e-mail non è corretto.";
    }
    void checkingTheCardAddress() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "ROSSI"}});
        rig.start();
        // The address is only typed into the EMAIL field, never saved, so the check must read the
        // widget's text.
        QTest::keyClicks(rig.find<QLineEdit>("EMAIL"), typed);
        rig.click("bVerificaMail");
        QCOMPARE(rig.prompter().last().kind, Kind::Message);
        QCOMPARE(rig.prompter().last().text, message);
    }

    // Members 1 and 5 have valid addresses and are shown. Member 2 is shown, but its address
    // contains a space and must stay as it is. Member 3 is hidden by the filter below, and member
    // 4 has no address.
    void lowerCasingChangesOnlyShownValidAddresses() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "A"}, {"EMAIL", "Anna@Scuola.IT"}});
        rig.addMember(2, {{"COGN", "B"}, {"EMAIL", "Bad Addr@Scuola.IT"}});
        rig.addMember(3, {{"COGN", "C"}, {"EMAIL", "Carlo@Scuola.IT"}}); // filtered out
        rig.addMember(4, {{"COGN", "D"}});
        rig.addMember(5, {{"COGN", "E"}, {"EMAIL", "Elena@Scuola.IT"}});
        rig.start();
        Dataset& members = rig.dm().ISC;
        // The predicate reads COGN for each row through fieldIndex and hides the row whose surname
        // is C.
        members.setFilter([](const Dataset& ds, RowId row) {
            return ds.rowValue(row, ds.fieldIndex("COGN")).toString() != "C";
        });
        // Filtering is switched on after the predicate is set and before the click, so the action
        // walks only the shown rows.
        members.setFiltered(true);
        rig.click("aLowercaseEmail");
        QCOMPARE(rig.stored(1, "EMAIL").toString(), QStringLiteral("anna@scuola.it"));
        QCOMPARE(rig.stored(2, "EMAIL").toString(), QStringLiteral("Bad Addr@Scuola.IT"));
        QCOMPARE(rig.stored(3, "EMAIL").toString(), QStringLiteral("Carlo@Scuola.IT"));
        QVERIFY(rig.stored(4, "EMAIL").isNull());
        QCOMPARE(rig.stored(5, "EMAIL").toString(), QStringLiteral("elena@scuola.it"));
        QCOMPARE(members.value("ID").toInt(), 5); // the walk ends on the last shown row
        // The last changed row gets today's MODDATA2.
        QCOMPARE(rig.stored(5, "MODDATA2").toDate(), clock.today());
        // After the walk the dataset must not be left in edit mode.
        QVERIFY(!members.isEditing());
    }
};

// QTEST_MAIN is used rather than the GUI-less variant because these tests drive real widgets.
QTEST_MAIN(TestQuickActions)
#include "tst_quickactions.moc"
