// The reports in the main window: the template lists of "Stampa" and "Modifica report",
// printing that leaves the member where it was, the designer followed by the preview, the
// field reference in status panel 2, and section 7.3 of tab 7.
#include "members/MemberCardRig.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportPreview.h"
#include "reports/ReportsModule.h"
#include "widgets/DropDownComboBox.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// A minimal template with one masterData band over dataset ISC whose only text prints the COGN
// field. Its preview holds one item per printed member, so tests can read exactly which members
// were printed, and in what order.
const char* const kMembersList =
    "<report version='1' units='mm' name='Soci'>"
    "<band type='masterData' dataset='ISC' height='5'><text x='0' y='0' width='60' height='5'>"
    "[ISC.\"COGN\"]</text></band></report>";

// The parent folders are made first so that a template can be placed in the report folder before
// anything has created it. A failing QVERIFY only returns from this helper and records the
// failure; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Takes the list by value and returns a sorted copy, because the tests do not assert the order of
// the menu entries.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class TestReportsShell : public QObject {
    Q_OBJECT
private:
    // A logged-in administrator with five members, the third one current.
    struct Rig {
        // Adds members with ids 1 to 5 and makes id 3 (VERDI) current, so later checks can show
        // that printing leaves the member in place. The dialog runner is replaced so that no
        // dialog runs modally: each dialog is recorded in shown and handed to onShow at once. The
        // lambda captures this, so a Rig must stay where it was built.
        Rig() {
            const char* const names[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "GIALLI"};
            for (int id = 1; id <= 5; ++id)
                card.addMember(id, {{"COGN", names[id - 1]}, {"NOME", "X"}});
            card.start();
            card.gotoMember(3);
            module().runModal = [this](QDialog& dialog) {
                shown.push_back(&dialog);
                onShow(dialog);
            };
        }
        // Finds the reports module by dynamic_cast over the shell window's modules. qFatal aborts
        // the whole run if no module matches.
        ReportsModule& module() {
            for (ShellModule* m : card.shell.window->modules()) {
                if (auto* reports = dynamic_cast<ReportsModule*>(m))
                    return *reports;
            }
            qFatal("no reports module");
        }
        // Gives the local report folder under appPath when name is empty, or a file inside it
        // otherwise. For example, local("Elenco.zrep") gives appPath +
        // "Zelvano_Report/Elenco.zrep".
        QString local(const QString& name = {}) {
            return card.shell.appPath + "Zelvano_Report" + (name.isEmpty() ? "" : "/" + name);
        }
        // The surname of the current ISC record, used to check that the member position survives
        // each action.
        QString current() { return card.dm().ISC.text("COGN"); }

        MemberCardRig card;
        // Every dialog passed to runModal, in the order shown: two entries mean the designer and
        // then the preview.
        std::vector<QDialog*> shown;
        // A no-op by default; each test sets it before clicking, to read a preview or drive the
        // designer while the dialog is "open".
        std::function<void(QDialog&)> onShow = [](QDialog&) {};
    };

private slots:
    // No shared path is saved, so both buttons list the two local templates, the one with "&"
    // included, in a 12-point menu. answerCancel dismisses each menu, so no dialog is ever shown.
    void theListsShowTheLocalFolderWithoutASharedOne() {
        Rig rig;
        writeFile(rig.local("Elenco soci.zrep"), kMembersList);
        writeFile(rig.local("Soci & amici.zrep"), kMembersList);
        for (const char* button : {"bStampa", "bEditReport"}) {
            rig.card.prompter().answerCancel();
            rig.card.click(button);
            QCOMPARE(sorted(rig.card.prompter().lastMenuEntries),
                     (QStringList{"Elenco soci.zrep", "Soci & amici.zrep"}));
            QCOMPARE(rig.card.prompter().lastMenuPointSize, 12);
        }
        QVERIFY(rig.shown.empty());
    }

    // Once a shared path is saved, only its templates are listed and the local Locale.zrep is
    // ignored. When the saved path points to the missing "sparita" subfolder, the menu is empty
    // rather than falling back to the local folder.
    void theSharedFolderWinsWhenSet() {
        Rig rig;
        writeFile(rig.local("Locale.zrep"), kMembersList);
        QTemporaryDir shared;
        writeFile(shared.filePath("Condiviso.zrep"), kMembersList);
        rig.card.shell.settings->SaveReportPath(shared.path());
        rig.card.prompter().answerCancel();
        rig.card.click("bStampa");
        QCOMPARE(rig.card.prompter().lastMenuEntries, QStringList{"Condiviso.zrep"});
        rig.card.shell.settings->SaveReportPath(shared.filePath("sparita"));
        rig.card.prompter().answerCancel();
        rig.card.click("bStampa");
        QVERIFY(rig.card.prompter().lastMenuEntries.isEmpty());
    }

    // The "&" in the file name must survive the trip from menu entry back to file name, since Qt
    // menus treat "&" as a mnemonic marker. The members were added as ROSSI, BIANCHI, VERDI, NERI,
    // GIALLI but print sorted by surname, so all five are covered in dataset order. Afterwards
    // VERDI is still current in the dataset and in the COGN editor.
    void printingFindsAnAmpersandNameAndKeepsTheMember() {
        Rig rig;
        writeFile(rig.local("Soci & amici.zrep"), kMembersList);
        QStringList printed;
        rig.onShow = [&](QDialog& dialog) {
            auto& preview = dynamic_cast<ReportPreview&>(dialog);
            for (const Primitive& p : preview.report().pages[0].items)
                printed << p.text;
        };
        rig.card.choose("bStampa", "Soci & amici.zrep");
        QCOMPARE(rig.shown.size(), size_t(1));
        QCOMPARE(printed, (QStringList{"BIANCHI", "GIALLI", "NERI", "ROSSI", "VERDI"}));
        QCOMPARE(rig.current(), QStringLiteral("VERDI"));
        QCOMPARE(rig.card.find<QLineEdit>("COGN")->text(), QStringLiteral("VERDI"));
    }

    // Filters the members table through its surname search. The test then prints, expecting
    // exactly the filtered rows in table order, and checks that the filter and the current record
    // (moved to the last filtered row) survive printing.
    void printingCoversTheMembersTheTableShows() {
        Rig rig;
        writeFile(rig.local("Elenco.zrep"), kMembersList);
        // The search box of the members table, on surnames.
        auto* chooser = rig.card.find<DropDownComboBox>("cbCercaIscritto");
        chooser->aboutToShowPopup();
        chooser->setCurrentIndex(0);
        auto* box = rig.card.find<QLineEdit>("eCercaIscritto");
        // Typing "N" narrows ISC. The check below only needs a non-empty subset of fewer than five
        // rows, whatever the matching rule.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, "N", Qt::NoModifier);
        Dataset& isc = rig.card.dm().ISC;
        QStringList shown;
        for (int p = 0; p < isc.recordCount(); ++p)
            shown << isc.valueAt(p, isc.fieldIndex("COGN")).toString();
        QVERIFY(!shown.isEmpty() && shown.size() < 5);
        // Moving to the last filtered row makes the later comparison prove that printing restores
        // this position and not the one chosen in the Rig.
        isc.last();
        const QString current = rig.current();
        QStringList printed;
        rig.onShow = [&](QDialog& dialog) {
            for (const Primitive& p : dynamic_cast<ReportPreview&>(dialog).report().pages[0].items)
                printed << p.text;
        };
        rig.card.choose("bStampa", "Elenco.zrep");
        QCOMPARE(printed, shown);
        QCOMPARE(isc.recordCount(), shown.size()); // the search still holds
        QCOMPARE(rig.current(), current);
    }

    // The menu offers a name that is not on disk. Nothing is shown and the prompter got no call
    // beyond the menu, so no error message appears either.
    void aTemplateGoneSinceTheListDoesNothing() {
        Rig rig;
        rig.card.choose("bStampa", "sparito.zrep");
        QVERIFY(rig.shown.empty());
        QCOMPARE(rig.card.prompter().calls().size(), 1); // only the menu
    }

    void aBrokenTemplateIsReportedAndTheMemberStays() {
        Rig rig;
        writeFile(rig.local("Rotto.zrep"), "<report version='1' units='mm'><band>");
        rig.card.choose("bStampa", "Rotto.zrep");
        QVERIFY(rig.shown.empty());
        QCOMPARE(rig.card.prompter().last().kind, FakePrompter::Kind::Error);
        QVERIFY(
            rig.card.prompter().last().text.startsWith("Modello di report non valido alla riga 1"));
        QCOMPARE(rig.current(), QStringLiteral("VERDI"));
    }

    // The designer renames the template and saves it. The preview that follows shows the new name,
    // so the preview reads the saved file rather than the template as it was listed.
    void editingOpensTheDesignerThenThePreviewOfTheSavedFile() {
        Rig rig;
        writeFile(rig.local("Elenco.zrep"), kMembersList);
        QString previewed;
        rig.onShow = [&](QDialog& dialog) {
            if (auto* designer = dynamic_cast<ReportDesigner*>(&dialog)) {
                designer->change("Titolo", [](ReportTemplate& t) { t.name = "Soci aggiornati"; });
                QVERIFY(designer->save());
            } else {
                previewed = dynamic_cast<ReportPreview&>(dialog).report().report->name;
            }
        };
        rig.card.choose("bEditReport", "Elenco.zrep");
        QCOMPARE(rig.shown.size(), size_t(2));
        QCOMPARE(previewed, QStringLiteral("Soci aggiornati"));
        QCOMPARE(rig.current(), QStringLiteral("VERDI"));
    }

    // saveAs is answered with a path lacking an extension. The later menu lists "Nuovo
    // elenco.zrep", so the extension is added. The preview shows the blank template's first text,
    // proving it follows the last saved file and not the one chosen from the menu.
    void aNewReportSavedInTheDesignerIsPreviewedAndListedAtOnce() {
        Rig rig;
        writeFile(rig.local("Elenco.zrep"), kMembersList);
        QString previewed;
        rig.onShow = [&](QDialog& dialog) {
            if (auto* designer = dynamic_cast<ReportDesigner*>(&dialog)) {
                designer->newReport();
                rig.card.prompter().answerText(rig.local("Nuovo elenco"));
                QVERIFY(designer->saveAs());
                // Proposed in the report folder, not in the home folder.
                QCOMPARE(rig.card.prompter().lastProposal, rig.local("nuovo.zrep"));
            } else {
                previewed = dynamic_cast<ReportPreview&>(dialog).report().pages[0].items[0].text;
            }
        };
        // Clicking bStampa right after the designer closes must list the new file without any
        // refresh step.
        rig.card.choose("bEditReport", "Elenco.zrep");
        QCOMPARE(previewed, QStringLiteral("Nuovo report")); // the new file, not Elenco.zrep
        rig.card.prompter().answerCancel();
        rig.card.click("bStampa");
        QCOMPARE(sorted(rig.card.prompter().lastMenuEntries),
                 (QStringList{"Elenco.zrep", "Nuovo elenco.zrep"}));
    }

    // A left click on the COGN editor and a right click on the line edit inside the NDATA date
    // editor both put the bound field's reference, as dataset."field", in status panel 2. Calling
    // the handler directly with a default-constructed first argument gives "DataSet=NULL".
    void aClickOnABoundEditorShowsItsReference() {
        Rig rig;
        QTest::mouseClick(rig.card.find<QLineEdit>("COGN"), Qt::LeftButton);
        QCOMPARE(rig.card.shell.status(2), QStringLiteral("ISC.\"COGN\""));
        auto* ndata = rig.card.find<QDateEdit>("NDATA");
        QTest::mouseClick(ndata->findChild<QLineEdit*>(), Qt::RightButton);
        QCOMPARE(rig.card.shell.status(2), QStringLiteral("ISC.\"NDATA\""));
        rig.module().eFastReportRifMouseDown({}, "COGN");
        QCOMPARE(rig.card.shell.status(2), QStringLiteral("DataSet=NULL"));
    }

    // In each row, LOCAL stands for the local report folder and BEFORE for the path saved before
    // the click. stored is what LoadReportPath must return afterwards: BEFORE whenever the action
    // is refused.
    void theSharedFolderSection_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("localExists");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString notValid =
            "Impossibile salvare: il percorso non risulta valido.\n\rControlla che "
            "la cartella non sia stata spostata o rinominata.";
        // Both a folder that does not exist and an empty edit are refused with the same message,
        // and the saved path stays unchanged.
        QTest::newRow("save a missing folder")
            << "bSaveReportPath" << true << "/nessuna/cartella" << int(FakePrompter::Kind::Error)
            << notValid << "BEFORE";
        QTest::newRow("save nothing") << "bSaveReportPath" << true << ""
                                      << int(FakePrompter::Kind::Error) << notValid << "BEFORE";
        QTest::newRow("save a folder")
            << "bSaveReportPath" << true << "LOCAL" << int(FakePrompter::Kind::Information)
            << "Il percorso della cartella è stato salvato con successo."
            << "LOCAL";
        QTest::newRow("restore the default")
            << "bResetReportPath" << true << "/altrove" << int(FakePrompter::Kind::Information)
            << "Il percorso della cartella di default è stato ripristinato con successo."
            << "LOCAL";
        // With no local folder on disk, restoring the default is refused and the message names the
        // missing path.
        QTest::newRow("restore a missing default")
            << "bResetReportPath" << false << "/altrove" << int(FakePrompter::Kind::Error)
            << "Impossibile ripristinare.\n\rIl percorso *LOCAL* non risulta valido.\n\rControlla "
               "che la "
               "cartella non sia stata spostata o rinominata."
            << "BEFORE";
    }

    // A real temporary folder is saved first so a refused action can be told apart from a saved
    // one. The replace calls edit only the fetched copies, so the expected message and setting
    // name this rig's folders.
    void theSharedFolderSection() {
        QFETCH(QString, button);
        QFETCH(bool, localExists);
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Rig rig;
        if (localExists)
            QDir().mkpath(rig.local());
        QTemporaryDir before;
        rig.card.shell.settings->SaveReportPath(before.path());
        rig.card.shell.ui().eReportPath->setText(typed.replace("LOCAL", rig.local()));
        rig.card.click(button);
        const FakePrompter::Call call = rig.card.prompter().last();
        QCOMPARE(int(call.kind), kind);
        QCOMPARE(call.caption, QStringLiteral("Zelva: verifica cartella dei report"));
        QCOMPARE(call.text, message.replace("LOCAL", rig.local()));
        QCOMPARE(rig.card.shell.settings->LoadReportPath(),
                 stored.replace("LOCAL", rig.local()).replace("BEFORE", before.path()));
    }

    // Picking a folder through the chooser only fills the path edit; nothing is stored until
    // bSaveReportPath is clicked. The Rig never saved a path, so LoadReportPath returns an empty
    // string here.
    void choosingAFolderOnlyFillsTheEdit() {
        Rig rig;
        QTemporaryDir chosen;
        rig.card.prompter().answerText(chosen.path());
        rig.card.click("bSelReportPath");
        QCOMPARE(rig.card.prompter().last().caption,
                 QStringLiteral("Seleziona la cartella Zelvano_Report"));
        QCOMPARE(rig.card.shell.ui().eReportPath->text(), chosen.path());
        QCOMPARE(rig.card.shell.settings->LoadReportPath(), QString());
    }
};

QTEST_MAIN(TestReportsShell)
#include "tst_reportsshell.moc"
