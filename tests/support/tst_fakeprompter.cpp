#include "support/FakePrompter.h"

#include <QTest>

// The fake prompter is what makes a test fail when the code asks less than the test
// expected: an answer that no dialog takes must fail, wherever it is dropped.
class TestFakePrompter : public QObject {
    Q_OBJECT

private slots:
    void answersAreTakenInOrder() {
        FakePrompter prompter;
        prompter.answerYes();
        prompter.answerText(QStringLiteral("nome.csv"));
        QVERIFY(prompter.question(QStringLiteral("Zelva: prova"), QStringLiteral("Procedere?")));
        QCOMPARE(prompter.openFile({}, {}, {}), std::optional<QString>(QStringLiteral("nome.csv")));
        QCOMPARE(prompter.count(FakePrompter::Kind::Question), 1);
    }

    void choicesAreAnsweredByTheTextOfTheirButton() {
        FakePrompter prompter;
        const QStringList choices{QStringLiteral("Mantieni"), QStringLiteral("Prendi")};
        prompter.answerText(QStringLiteral("Prendi"));
        prompter.answerCancel();
        prompter.answerText(QStringLiteral("Altro"));
        QCOMPARE(prompter.choose({}, QStringLiteral("Quale?"), choices), std::optional<int>(1));
        QCOMPARE(prompter.choose({}, QStringLiteral("Quale?"), choices), std::nullopt);
        QEXPECT_FAIL("", "an answer that names no button", Continue);
        prompter.choose({}, QStringLiteral("Quale?"), choices);
        QCOMPARE(prompter.count(FakePrompter::Kind::Choice), 3);
    }

    void clearingUnusedAnswersFails() {
        FakePrompter prompter;
        prompter.answerNo();
        QEXPECT_FAIL("", "an answer never asked for is dropped by clear()", Continue);
        prompter.clear();
        QVERIFY(!prompter.hasPendingAnswers());
    }

    void leftoversOfAnotherDataRowFail_data() {
        QTest::addColumn<bool>("queue");
        QTest::newRow("queues") << true;
        QTest::newRow("asks") << false;
    }
    // One prompter shared by the rows, as a test rig shares it.
    void leftoversOfAnotherDataRowFail() {
        QFETCH(bool, queue);
        if (queue) {
            m_shared.answerYes();
            return;
        }
        QEXPECT_FAIL("asks", "the answer queued in the other row is a leftover", Continue);
        m_shared.answerNo();
        QVERIFY(!m_shared.question({}, QStringLiteral("Procedere?")));
    }

private:
    FakePrompter m_shared;
};

QTEST_MAIN(TestFakePrompter)
#include "tst_fakeprompter.moc"
