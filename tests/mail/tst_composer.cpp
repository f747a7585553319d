/*
 * Exercises the mail composer without any reachable server: opening it on the members selected in
 * the table, the recipient list it builds, the editing buttons, the preview, the checks that must
 * stop a send, the report files and the offer to resume a journaled send. Each test gets a fresh
 * ComposerRig with four members, one without an address and one whose domain has no dot.
 * FakePrompter records every box the code shows and answers queued replies in order, so tests
 * clear it before the step they check and read its last call. Where a send button is clicked, the
 * account points at port 1, so reaching the network would fail visibly.
 */
#include "ComposerRig.h"
#include "common/Windows1252.h"
#include "mail/HtmlView.h"
#include "mail/SendJournal.h"
#include "support/FixedClock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

using Kind = FakePrompter::Kind;

// The composer without a server: opening it on the selection, the editing aids, the checks
// before a send, the report and the offer to resume an interrupted send.
class TestComposer : public QObject {
    Q_OBJECT

    std::unique_ptr<ComposerRig> rig;
    FakePrompter& prompter() { return rig->shell.prompter; }

    // Opens the composer on members 1 and 4, the two with valid addresses, then clears the
    // prompter so last() refers only to the step under test.
    MailComposer* composerOn(const QString& text) {
        MailComposer* mail = rig->compose({1, 4}, "Oggetto", text);
        prompter().clear();
        return mail;
    }
    // Types into the members table's search box, as the operator does.
    void search(const QString& text) {
        auto* box = rig->shell.window->findChild<QLineEdit*>("eCercaIscritto");
        box->clear();
        // Each character is delivered as event text with Key_unknown, so characters without a key
        // code still reach the box.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
    }
    // The anchor goes to from and the position to to, leaving the characters between them
    // selected.
    void selectText(QPlainTextEdit* editor, int from, int to) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

private slots:
    void init() {
        rig = std::make_unique<ComposerRig>();
        rig->addMember(1, "ROSSI", "MARIO", "mario.rossi@example.org");
        rig->addMember(2, "BIANCHI", "ANNA", QVariant());
        // This address has no dot after the at sign, so the composer drops it; member 2 has no
        // address at all.
        rig->addMember(3, "VERDI", "LUCA", "luca@examplecom");
        rig->addMember(4, "NERI", "ADA", "Ada.Neri@Example.org");
        rig->start();
    }
    void cleanup() { rig.reset(); }

    void openingNeedsASelection() {
        QVERIFY(!rig->openComposer());
        QCOMPARE(prompter().last().text,
                 QString("Seleziona uno o più iscritti a cui vuoi inviare una e-mail."));
        QCOMPARE(prompter().last().caption, QString("Zelva: controllo iscritti selezionati"));
    }

    void recipientsAreTheSelectedValidAddresses() {
        rig->select({3, 1, 2, 4});
        MailComposer* mail = rig->openComposer();
        QVERIFY(mail);
        // In the order of the selection, which follows the rows.
        QCOMPARE(ComposerRig::lines(mail->ui().MemoMailList),
                 QStringList({"Ada.Neri@Example.org,", "mario.rossi@example.org,"}));
        // Only 4 and 1 are counted: member 2 has no address and member 3's is rejected.
        QCOMPARE(mail->ui().LabelSel->text(), QString("2"));
        // No estimated time is shown here, as no server is configured in this test.
        QCOMPARE(mail->ui().LabelTempoStimato->text(), QString("0"));
        QCOMPARE(mail->ui().LabelMailUserName->text(), rig->shell.ui().eMailUsn->text());
        // The members table shows every selected member, also those left out.
        QCOMPARE(rig->shownIds(), QList<int>({2, 4, 1, 3}));
        // Opening the composer empties the table's selection, while the table keeps showing the
        // members that were selected.
        QVERIFY(rig->isc().selection().isEmpty());
        QVERIFY(mail->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // The composer's count, its question and its list are the members the table shows
    // selected: a search that hides selected rows takes them out of the choice.
    void hiddenSelectedMembersAreLeftOut() {
        // Only hidden rows selected: nobody is chosen.
        rig->select({4});
        // The search hides member 4, so the only selected row is invisible and the composer
        // refuses to open.
        search("ROSSI");
        QVERIFY(!rig->openComposer());
        QCOMPARE(prompter().last().text,
                 QString("Seleziona uno o più iscritti a cui vuoi inviare una e-mail."));

        search("");
        rig->select({1, 4});
        // Member 1 stays visible and member 4 is hidden, so the list, the count and the later
        // question hold one member.
        search("ROSSI");
        MailComposer* mail = rig->openComposer();
        QVERIFY(mail);
        QCOMPARE(ComposerRig::lines(mail->ui().MemoMailList),
                 QStringList{"mario.rossi@example.org,"});
        QCOMPARE(mail->ui().LabelSel->text(), QString("1"));
        search("");
        // Clearing the search afterwards shows only member 1: the table keeps just the members
        // actually chosen, not the hidden one.
        QCOMPARE(rig->shownIds(), QList<int>{1});
        rig->useServer("127.0.0.1", 1, "utente", "pw", QString());
        mail->ui().eOggetto->setText("Oggetto");
        mail->ui().Msg->setPlainText("Testo");
        prompter().clear();
        // Answering No keeps the send from starting; the question uses the singular form because
        // one member is chosen.
        prompter().answerNo();
        mail->ui().bInviaLento->click();
        QCOMPARE(prompter().last().text, QString("Inviare l'e-mail all'iscritto selezionato?"));
    }

    void enterTypesABreakTagAndTheCountFollows() {
        MailComposer* mail = composerOn("Cara collega ti scrivo");
        QPlainTextEdit* editor = mail->ui().Msg;
        QTextCursor cursor = editor->textCursor();
        // Position 12 is right after the first two words, so Return splits the line there.
        cursor.setPosition(12);
        editor->setTextCursor(cursor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->toPlainText(), QString("Cara collega\n<br> ti scrivo"));
        // After inserting the break, the cursor ends at the very end of the text, not just after
        // the tag.
        QCOMPARE(editor->textCursor().position(), int(editor->toPlainText().size()));
        // The counter follows the edit: 12 characters, plus 5 for the newline and tag, plus the
        // remaining 10, gives 27.
        QCOMPARE(mail->ui().LabelCharsCount->text(), QString::number(editor->toPlainText().size()));
    }

    void boldWrapsPlainTextOnly() {
        MailComposer* mail = composerOn("Ciao<br>a tutti");
        QPlainTextEdit* editor = mail->ui().Msg;
        // Positions 2 to 9 cover the end of the first word, the whole break tag and one letter, so
        // the selection includes HTML and is refused.
        selectText(editor, 2, 9);
        mail->ui().bBold->click();
        QCOMPARE(prompter().last().kind, Kind::Information);
        QCOMPARE(prompter().last().text,
                 QString("Seleziona il testo da mettere in grassetto e/o non "
                         "selezionare testo comprendente tag HTML."));
        // The composer stays on top: its boxes are its own, or they would open underneath.
        QCOMPARE(prompter().last().owner, static_cast<QWidget*>(mail));
        QCOMPARE(editor->toPlainText(), QString("Ciao<br>a tutti"));
        // Positions 10 to 15 hold exactly the last word, plain text only, so it is wrapped in bold
        // tags.
        selectText(editor, 10, 15);
        mail->ui().bBold->click();
        QCOMPARE(editor->toPlainText(), QString("Ciao<br>a <B>tutti</B>"));
    }

    void signatureOfTheActiveAccount() {
        MailComposer* mail = composerOn("Testo");
        rig->shell.ui().eMailMemoFirma->clear();
        mail->ui().bAggiungiFirma->click();
        QCOMPARE(prompter().last().text,
                 QString("Il campo per il messaggio in firma risulta vuoto."));
        rig->shell.ui().eMailMemoFirma->setPlainText("Cordiali saluti.\n<br>Segreteria");
        mail->ui().bAggiungiFirma->click();
        // The signature is taken from the shell's active account and appended after a newline, two
        // break tags and another newline.
        QCOMPARE(mail->ui().Msg->toPlainText(),
                 QString("Testo\n<br><br>\nCordiali saluti.\n<br>Segreteria"));
    }

    void previewShowsTheMessageAsHtmlAndFetchesNothing() {
        QTemporaryDir dir;
        QFile picture(dir.filePath("logo.png"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        // Writes a local file that the page below points to, so the preview could load it if it
        // fetched local sources.
        picture.write(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQ"
                                             "VR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
        picture.close();
        MailComposer* mail =
            composerOn(QString("<p>Ciao <B>a tutti</B></p><img src=\"%1\"><img "
                               "src=\"https://zelva.example/x.png\">")
                           .arg(QUrl::fromLocalFile(picture.fileName()).toString()));
        mail->ui().bHTML->click();
        HtmlView* view = mail->ui().WebBrowser;
        QVERIFY(view->toPlainText().startsWith("Ciao a tutti"));
        QVERIFY(view->toHtml().contains("font-weight:700"));
        // Neither the local file nor the remote address ends up as an image resource of the
        // document, so the preview loaded neither.
        for (const QString& source : {QUrl::fromLocalFile(picture.fileName()).toString(),
                                      QString("https://zelva.example/x.png")})
            QVERIFY(
                view->document()->resource(QTextDocument::ImageResource, QUrl(source)).isNull());
    }

    void onlyAnAdministratorOpensTheComposer() {
        QVERIFY(rig->shell.window->findChild<QAbstractButton*>("bApriFormMail")->isEnabled());
        // The user is added with role C; after logging out and back in as that user, the
        // open-composer button stays disabled.
        rig->shell.addUser("collab", "pw", "C");
        rig->shell.ui().bCloseConn->click();
        rig->shell.login("collab", "pw");
        QVERIFY(!rig->shell.window->findChild<QAbstractButton*>("bApriFormMail")->isEnabled());
    }

    // Everything is checked before anything is sent or registered: the server is never
    // reached (port 1 would fail the send otherwise).
    void nothingIsSentWithoutWhatASendNeeds_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("recipients"); // empty: as the selection made them
        QTest::addColumn<QString>("attachment"); // a file name
        QTest::addColumn<QString>("warning");
        const QString prefix = "Impossibile procedere all'invio: ";
        QTest::newRow("no password") << "Oggetto"
                                     << "Testo"
                                     << ""
                                     << ""
                                     << "" << prefix + "mancano le credenziali dell'account.";
        QTest::newRow("no subject") << ""
                                    << "Testo"
                                    << "pw"
                                    << ""
                                    << "" << prefix + "manca l'oggetto del messaggio.";
        QTest::newRow("no message") << "Oggetto"
                                    << ""
                                    << "pw"
                                    << ""
                                    << "" << prefix + "manca il messaggio.";
        // 101 characters, one above the 100 the archive takes.
        QTest::newRow("subject too long")
            << QString(101, 'x') << "Testo"
            << "pw"
            << ""
            << "" << prefix + "l'oggetto supera i 100 caratteri che l'archivio può registrare.";
        QTest::newRow("a character the archive cannot hold")
            << "Oggetto"
            << "Auguri 🎉"
            << "pw"
            << ""
            << ""
            << prefix + "il carattere \"🎉\" non può essere registrato nell'archivio delle e-mail.";
        // The second and fourth lines are named in the warning; the third passes despite its
        // trailing semicolon, and the first is a plain address.
        QTest::newRow("recipient lines that are no address")
            << "Oggetto"
            << "Testo"
            << "pw"
            << "mario.rossi@gmail.com\nanna.bianchi@gmail;\nugo@example.org;\nsegreteria"
            << ""
            << prefix + "queste righe della lista non sono indirizzi e-mail validi (correggile o "
                        "eliminale):\nanna.bianchi@gmail;\nsegreteria";
        // 147 letters plus the four-character extension make 151, one above the limit of 150.
        QTest::newRow("attachment name too long")
            << "Oggetto"
            << "Testo"
            << "pw"
            << "" << QString(147, 'n') + ".pdf"
            << prefix + "il nome dell'allegato supera i 150 caratteri che l'archivio può "
                        "registrare.";
        QTest::newRow("attachment name the archive cannot hold")
            << "Oggetto"
            << "Testo"
            << "pw"
            << ""
            << "Ωmega.pdf"
            << prefix + "il nome dell'allegato contiene il carattere \"Ω\", che l'archivio "
                        "delle e-mail non può registrare.";
    }
    void nothingIsSentWithoutWhatASendNeeds() {
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFETCH(QString, password);
        QFETCH(QString, recipients);
        QFETCH(QString, attachment);
        rig->useServer("127.0.0.1", 1, "utente", password, QString());
        MailComposer* mail = composerOn(message);
        mail->ui().eOggetto->setText(subject);
        if (!recipients.isEmpty())
            mail->ui().MemoMailList->setPlainText(recipients);
        QTemporaryDir files;
        if (!attachment.isEmpty()) {
            // Opening for writing creates the empty file, so the only fault left in the row is its
            // name.
            QFile file(files.filePath(attachment));
            QVERIFY(file.open(QIODevice::WriteOnly));
            mail->ui().LabelAllegato->setText(file.fileName());
        }
        // Both send buttons must stop at the same check before asking anything.
        for (QAbstractButton* send : {static_cast<QAbstractButton*>(mail->ui().bInviaLento),
                                      static_cast<QAbstractButton*>(mail->ui().bInvia)}) {
            prompter().clear();
            send->click();
            // Exactly one box means no confirmation question was shown before the warning.
            QCOMPARE(prompter().calls().size(), 1);
            QCOMPARE(prompter().last().kind, Kind::Warning);
            QTEST(prompter().last().text, "warning");
            QCOMPARE(prompter().last().owner, static_cast<QWidget*>(mail));
        }
        // Nothing was registered, so the checks run before the archive row is written.
        QCOMPARE(rig->archiveRows(), 0);
    }

    void attachmentGoneIsNamedBeforeSending() {
        rig->useServer("127.0.0.1", 1, "utente", "pw", QString());
        MailComposer* mail = composerOn("Testo");
        // The path points into a folder that does not exist, and the warning quotes it whole.
        mail->ui().LabelAllegato->setText("/nessuna/cartella/circolare.pdf");
        mail->ui().bInvia->click();
        QCOMPARE(prompter().last().text,
                 QString("Impossibile procedere all'invio: l'allegato "
                         "\"/nessuna/cartella/circolare.pdf\" non esiste più o non è leggibile."));
        QCOMPARE(rig->archiveRows(), 0);
    }

    void answeringNoSendsNothing() {
        rig->useServer("127.0.0.1", 1, "utente", "pw", QString());
        MailComposer* mail = composerOn("Testo");
        prompter().answerNo();
        mail->ui().bInviaLento->click();
        // Members 1 and 4 make two recipients, so the question uses the plural with the count.
        QCOMPARE(prompter().last().text, QString("Inviare l'e-mail ai 2 iscritti selezionati?"));
        QCOMPARE(rig->archiveRows(), 0);
        // The send label keeps its idle text, showing the send never started.
        QCOMPARE(mail->ui().LabelInvio->text(), QString("..."));
    }

    void reportsOfTheSameMinuteAreBothKept() {
        // The clock is fixed for the whole test, so every report below is written in the same
        // second.
        const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 30, 5)));
        MailComposer* mail = composerOn("Testo");
        mail->ui().eOggetto->setText("Novità dell'ufficio");
        mail->ui().MemoInviate->setPlainText("mario.rossi@example.org\nnessuno@example.org");
        mail->ui().MemoNonInviate->setPlainText("Ada.Neri@Example.org");
        QVERIFY(mail->bCreaResocontoClick());
        QVERIFY(mail->bCreaResocontoClick());
        // The second report of the same second gets the suffix _2 instead of overwriting the
        // first; the count in the name is the number of lines in the sent list.
        QCOMPARE(rig->reports(), QStringList({"2026-03-14_10-30-05_email=2.txt",
                                              "2026-03-14_10-30-05_email=2_2.txt"}));
        QFile report(rig->reportFolder() + "/" + rig->reports().first());
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The file is Windows-1252 with CRLF lines; the apostrophe in the subject is doubled
        // inside single quotes, and an 81-dash rule follows. The sent line that matches no member
        // is left out, and the refused member is marked NON INVIATA.
        QCOMPARE(report.readAll(),
                 encodeWindows1252("Resoconto delle e-mail inviate il 2026/03/14 10:30:05\r\n"
                                   "Oggetto: 'Novità dell''ufficio'\r\n" +
                                   QString(81, '-') +
                                   "\r\n"
                                   "ROSSI MARIO=mario.rossi@example.org\r\n"
                                   "NERI ADA=Ada.Neri@Example.org=NON INVIATA\r\n"));
        QCOMPARE(mail->ui().MemoResoconto->toPlainText().split('\n').last(),
                 QString("NERI ADA=Ada.Neri@Example.org=NON INVIATA"));

        // Nobody reached: the report names who was refused all the same.
        mail->ui().MemoInviate->clear();
        // With nobody reached but one refused, a report is still written, with 0 in its name.
        QVERIFY(mail->bCreaResocontoClick());
        QVERIFY(rig->reports().contains("2026-03-14_10-30-05_email=0.txt"));
        mail->ui().MemoNonInviate->clear();
        // With both lists empty no file is written and a warning is shown instead.
        QVERIFY(!mail->bCreaResocontoClick());
        QCOMPARE(prompter().last().text, QString("Non ci sono e-mail inviate."));
    }

    void savedReportsOpenWithTheDesktop() {
        MailComposer* mail = composerOn("Testo");
        // The queued text answers the file chooser the button opens on the report folder, and the
        // chosen file is handed to the desktop to open.
        prompter().answerText(rig->reportFolder() + "/x.txt");
        mail->ui().bStampaMailInviate->click();
        QCOMPARE(prompter().last().caption,
                 QString("Contenuto della cartella Zelvano_Mail-Inviate"));
        QCOMPARE(rig->shell.desktop.opened.last(),
                 QUrl::fromLocalFile(rig->reportFolder() + "/x.txt"));
        // Once the folder is gone, the button names the missing folder instead of opening a
        // chooser.
        QDir(rig->reportFolder()).removeRecursively();
        mail->ui().bStampaMailInviate->click();
        QCOMPARE(prompter().last().text,
                 QString("La cartella \"%1\" non è stata trovata.").arg(rig->reportFolder()));
    }

    // The last message is the one with the highest number, also when the database keeps an
    // older one after it (a row written into the room of deleted ones).
    void lastArchivedMessageComesBack() {
        rig->exec(
            "INSERT INTO MSG (ID, DATA, OGG, MSG) VALUES (2, CURRENT_TIMESTAMP, 'Secondo', ?)",
            {"riga 1\r\nriga 2\r\n"});
        // Row 1 is written after row 2, so only ordering by number, not by insertion, picks
        // message 2.
        rig->exec(
            "INSERT INTO MSG (ID, DATA, OGG, MSG) VALUES (1, CURRENT_TIMESTAMP, 'Primo', 'uno')");
        MailComposer* mail = composerOn("");
        mail->ui().bRicaricaUltimaMail->click();
        QCOMPARE(mail->ui().eOggetto->text(), QString("Secondo"));
        // The stored CRLF line ends become plain newlines and the final line end is dropped in the
        // editor.
        QCOMPARE(mail->ui().Msg->toPlainText(), QString("riga 1\nriga 2"));
    }

    void interruptedSendIsOfferedWhenTheComposerOpens() {
        rig->exec(
            "INSERT INTO MSG (ID, DATA, OGG, MSG) VALUES (9, CURRENT_TIMESTAMP, 'Assemblea', ?)",
            {"<p>ordine del giorno</p>\r\n"});
        // Left by a copy of the program that has ended.
        std::optional<SendJournal> left =
            SendJournal::start(rig->reportFolder(), "2026-03-14_10-30-05_ID=9", 9, "Assemblea",
                               {"a@example.org", "b@example.org", "c@example.org"});
        left->record(0, SendJournal::Outcome::Sent);
        const QString path = left->path();
        left.reset();

        // Another copy of the program resuming it meanwhile holds it: not offered here.
        std::optional<SendJournal> elsewhere = SendJournal::claim(path);
        rig->select({1});
        MailComposer* first = rig->openComposer();
        QVERIFY(!first->ui().bRiprendiInvio->isEnabled());
        first->close();
        // Releasing the claim makes the journal available again for the next composer.
        elsewhere.reset();

        prompter().answerYes();
        rig->select({1});
        MailComposer* mail = rig->openComposer();
        // Answering Yes to the offer loads the journaled subject, message, number and sent list
        // into the composer and enables resuming.
        QVERIFY(prompter().last().text.contains("iscritti non l'hanno ancora ricevuta"));
        QCOMPARE(mail->ui().eOggetto->text(), QString("Assemblea"));
        QCOMPARE(mail->ui().Msg->toPlainText(), QString("<p>ordine del giorno</p>"));
        QCOMPARE(mail->ui().LabelID->text(), QString("9"));
        QCOMPARE(ComposerRig::lines(mail->ui().MemoInviate), QStringList{"a@example.org"});
        QVERIFY(mail->ui().bRiprendiInvio->isEnabled());
        mail->close();

        // Not now, and then given up: the journal goes.
        prompter().answerNo();
        prompter().answerNo();
        rig->select({1});
        mail = rig->openComposer();
        QVERIFY(!mail->ui().bRiprendiInvio->isEnabled());
        QVERIFY(QFile::exists(path));
        mail->close();
        // This time No to resuming and Yes to giving up removes the journal file.
        prompter().answerNo();
        prompter().answerYes();
        rig->select({1});
        rig->openComposer();
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
