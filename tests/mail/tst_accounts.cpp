/*
 * Tests the mail accounts section of tab 7 through the real window and settings file. Each test
 * gets a fresh rig with accounts 1 and 2 already stored, a maker account name and a signature role
 * written to the installation settings, and only then logs in. fields() reads the account the
 * module builds from the visible fields. relogin closes the connection and logs in again, to show
 * what survives in the settings. FakePrompter records each message and gives the answer that was
 * queued before the click.
 */
#include "ComposerRig.h"
#include "appbase/Installation.h"
#include "mail/MailAccount.h"

#include <QComboBox>

using Kind = FakePrompter::Kind;

// The mail accounts section of tab 7 through the real window and settings file.
class TestAccounts : public QObject {
    Q_OBJECT

    std::unique_ptr<ComposerRig> rig;
    FakePrompter& prompter() { return rig->shell.prompter; }
    Ui::TfMain& ui() { return rig->shell.ui(); }
    Settings& settings() { return *rig->shell.settings; }
    template <typename T = QAbstractButton> T* find(const char* name) {
        return rig->shell.window->findChild<T*>(name);
    }

    // Each tag gives a distinct account on port "465" with a one-line signature, so a loaded value
    // shows which slot it came from.
    static MailAccount account(const QString& tag) {
        return {"smtp." + tag + ".it",  "465",
                "utente-" + tag,        "pw-" + tag,
                tag + "@zelva.example", "Segreteria " + tag,
                {"Saluti da " + tag}};
    }
    void fillFields(const MailAccount& a) {
        ui().eMailSMPT->setText(a.host);
        ui().eMailPort->setText(a.port);
        ui().eMailUsn->setText(a.user);
        ui().eMailPsw->setText(a.password);
        ui().eMailFromAddress->setText(a.fromAddress);
        ui().eMailFromName->setText(a.fromName);
        // Signature lines are joined with newlines, the same form defaultSignatureTemplate expects
        // back from the box.
        ui().eMailMemoFirma->setPlainText(a.signature.join('\n'));
    }
    MailAccount fields() { return rig->module->accounts()->activeAccount(); }
    // The prompter is cleared so that last() only reports messages raised after the new login.
    void relogin() {
        rig->shell.ui().bCloseConn->click();
        rig->shell.login("admin", "pw");
        prompter().clear();
    }

private slots:
    // The accounts are stored before start, so the first login already finds them.
    void init() {
        rig = std::make_unique<ComposerRig>();
        MailAccounts::store(*rig->shell.settings, 1, account("uno"));
        MailAccounts::store(*rig->shell.settings, 2, account("due"));
        rig->shell.settings->ini().writeString("INSTALLAZIONE", Installation::kMakerMailAccount,
                                               "assistenza");
        rig->shell.settings->ini().writeString("INSTALLAZIONE", "FirmaRuolo",
                                               "Segretario provinciale");
        rig->start();
    }
    void cleanup() { rig.reset(); }

    // With no default account set, login loads account 2, leaves the default box empty and hides
    // the password.
    void withoutDefaultLoginTakesAccountTwo() {
        QCOMPARE(fields().user, QString("utente-due"));
        QCOMPARE(ui().eDefAccount->text(), QString());
        QCOMPARE(ui().eMailPsw->echoMode(), QLineEdit::Password);
    }

    void choosingAnAccountLoadsItAndMakesItDefault() {
        // Index 0 is account 1. Choosing it loads it and stores "1" as the default, which the
        // later relogin confirms.
        find<QComboBox>("cbMailAccount")->activated(0);
        QCOMPARE(fields().host, QString("smtp.uno.it"));
        QCOMPARE(fields().signature, QStringList{"Saluti da uno"});
        QCOMPARE(ui().eDefAccount->text(), QString("1"));
        QCOMPARE(settings().LoadDefaultAccount(), QString("1"));
        relogin();
        QCOMPARE(fields().user, QString("utente-uno"));
    }

    // Saving over account 1 while account 2 is showing stores the typed values but does not change
    // the default, which is still 2 after relogin. The raw value in field 4 must differ from the
    // typed password.
    void storingAccountOneKeepsTheDefault() {
        find<QComboBox>("cbMailAccount")->activated(1);
        fillFields(account("nuovo"));
        prompter().answerYes();
        find("bSalvaAccount1")->click();
        QCOMPARE(prompter().last().text, QString("Salvare i dati inseriti come account 1 ?"));
        QCOMPARE(prompter().last().caption, QString("Zelva: conferma registrazione account 1"));
        QCOMPARE(MailAccounts::load(settings(), 1).user, QString("utente-nuovo"));
        QCOMPARE(MailAccounts::load(settings(), 1).password, QString("pw-nuovo"));
        QVERIFY(settings().readAccountValue(1, 4) != "pw-nuovo");
        relogin();
        QCOMPARE(ui().eDefAccount->text(), QString("2"));
        QCOMPARE(fields().user, QString("utente-due"));
    }

    // With the sender name empty, the required-field message appears. After the name is filled,
    // the confirmation is answered no, so stored account 2 keeps "utente-due".
    void storingNeedsEveryFieldButTheSignature() {
        fillFields(account("x"));
        ui().eMailFromName->clear();
        find("bSalvaAccount2")->click();
        QCOMPARE(prompter().last().text, QString("Uno o più campi obbligatori risultano vuoti."));
        prompter().answerNo();
        ui().eMailFromName->setText("Nome");
        find("bSalvaAccount2")->click();
        QCOMPARE(MailAccounts::load(settings(), 2).user, QString("utente-due"));
    }

    void signatureComesBackUnchanged_data() {
        QTest::addColumn<QString>("signature");
        QTest::newRow("double quote")
            << "Cordiali saluti<br>\n<a href=\"https://zelva.example\">Zelva</a>";
        QTest::newRow("section sign") << "Art. 5 § 2<br>\nSegreteria";
    }
    // Two load-and-store rounds must give back the signature unchanged, double quotes and the
    // section sign included.
    void signatureComesBackUnchanged() {
        QFETCH(QString, signature);
        fillFields(account("firma"));
        ui().eMailMemoFirma->setPlainText(signature);
        prompter().answerYes();
        find("bSalvaAccount2")->click();
        for (int round = 0; round < 2; ++round) {
            find<QComboBox>("cbMailAccount")->activated(1);
            QCOMPARE(ui().eMailMemoFirma->toPlainText(), signature);
            prompter().answerYes();
            find("bSalvaAccount2")->click();
        }
    }

    void signatureBoxTypesBreakTagsAndHasALimit() {
        QPlainTextEdit* box = ui().eMailMemoFirma;
        box->setPlainText("Saluti");
        box->moveCursor(QTextCursor::End);
        // Return types "<br>" in place of a line break, which gives "Saluti<br>Ugo". Setting 600
        // characters keeps only 500.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "Ugo");
        QCOMPARE(box->toPlainText(), QString("Saluti<br>Ugo"));
        box->setPlainText(QString(600, 'x'));
        QCOMPARE(box->toPlainText().size(), 500);
    }

    void typingStopsAtTheFieldsLimit_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::newRow("host") << "eMailSMPT" << 255;
        QTest::newRow("port") << "eMailPort" << 8;
        QTest::newRow("user") << "eMailUsn" << 254;
        QTest::newRow("password") << "eMailPsw" << 256;
        QTest::newRow("sender address") << "eMailFromAddress" << 254;
        QTest::newRow("sender name") << "eMailFromName" << 128;
    }
    void typingStopsAtTheFieldsLimit() {
        QFETCH(QString, field);
        QFETCH(int, limit);
        auto* edit = rig->shell.window->findChild<QLineEdit*>(field);
        edit->clear();
        // Typing three characters past the limit leaves exactly the limit, for example 8 digits in
        // the port field.
        QTest::keyClicks(edit, QString(limit + 3, '7'));
        QCOMPARE(edit->text().size(), limit);
    }

    // Providers use the whole address as the user name, long host names and long generated
    // passwords; what the settings file holds comes back whole at login and is stored whole.
    void storedValuesAreNeverCut() {
        MailAccount a = account("lungo");
        a.host = "smtp.segreteria-provinciale.zelva-morlengo.example.it";
        a.user = "segreteria.provinciale@zelva-morlengo.example.it";
        a.password = QString("Pw0!").repeated(32);
        a.fromAddress = a.user;
        // The repeated phrase is 47 characters, so the trimmed name is 187, above the 128 a user
        // can type. Values loaded from settings bypass the typing limit.
        a.fromName =
            QString("Segreteria provinciale della Zelva di Morlengo ").repeated(4).trimmed();
        MailAccounts::store(settings(), 2, a);
        relogin();
        const auto check = [&](const MailAccount& b) {
            QCOMPARE(b.host, a.host);
            QCOMPARE(b.user, a.user);
            QCOMPARE(b.password, a.password);
            QCOMPARE(b.fromAddress, a.fromAddress);
            QCOMPARE(b.fromName, a.fromName);
        };
        check(fields());
        prompter().answerYes();
        find("bSalvaAccount1")->click();
        check(MailAccounts::load(settings(), 1));
        find<QComboBox>("cbMailAccount")->activated(0);
        check(fields());
    }

    // Clearing empties only the fields; stored account 2 is untouched.
    void clearingTouchesNothingStored() {
        find("bPulisciCampiAccount")->click();
        const MailAccount a = fields();
        QVERIFY(a.host.isEmpty() && a.password.isEmpty() && a.signature.isEmpty());
        QCOMPARE(MailAccounts::load(settings(), 2).user, QString("utente-due"));
    }

    // Only when the user field holds the maker account name "assistenza" does the button switch
    // the password between hidden and shown. After a fourth click and a relogin, it is hidden
    // again.
    void onlyTheMakersAccountRevealsThePassword() {
        find("bMostraPsw")->click();
        QCOMPARE(prompter().last().text,
                 QString("Non sei abilitato a visualizzare la password di Ostrevia"));
        QCOMPARE(ui().eMailPsw->echoMode(), QLineEdit::Password);
        ui().eMailUsn->setText("assistenza");
        find("bMostraPsw")->click();
        QCOMPARE(ui().eMailPsw->echoMode(), QLineEdit::Normal);
        find("bMostraPsw")->click();
        QCOMPARE(ui().eMailPsw->echoMode(), QLineEdit::Password);
        find("bMostraPsw")->click();
        relogin();
        QCOMPARE(ui().eMailPsw->echoMode(), QLineEdit::Password);
    }

    // The template takes its role line, "Segretario provinciale", from the FirmaRuolo value
    // written in init.
    void defaultSignatureTemplate() {
        find("bMsgFirmaDefault")->click();
        QCOMPARE(ui().eMailMemoFirma->toPlainText().split('\n'),
                 QStringList({"Cordiali saluti.", "<br><br>", "Nome Cognome", "<br>",
                              "Segretario provinciale", "<br>", "cell. 000 0000000"}));
    }
};

QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
