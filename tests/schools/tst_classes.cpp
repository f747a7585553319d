/*
 * Tests the classes tab and the member card's class chooser against a database seeded with six
 * classes. Each case builds a new fixture, opens the CLA dataset and builds the tab on the
 * fixture's context. It then drives the search box and item combo, the navigator's delete action
 * or the chooser, and checks the dataset's visible rows, the count label, the prompter's recorded
 * calls and the stored values. The tab is destroyed before the fixture because it refers to the
 * fixture's context.
 */
#include "SchoolsFixture.h"
#include "schools/ClassChooser.h"
#include "schools/ClassesTab.h"
#include "ui_ClassesTab.h"

#include <QAbstractItemView>

using Kind = FakePrompter::Kind;

namespace {

enum class Input { Typed, Chosen }; // key releases in the box, or a choice in the chooser

} // namespace

// Registers Input with the meta-type system so it can be a column of QTest data tables.
Q_DECLARE_METATYPE(Input)

// Tab "4. Classi di concorso" and the member card's class chooser on a real database.
class TestClasses : public QObject {
    Q_OBJECT

    std::unique_ptr<SchoolsFixture> fx;
    std::unique_ptr<ClassesTab> tab;

    Ui::ClassesTab& ui() { return tab->ui(); }
    Dataset& cla() { return fx->dm->CLA; }

    // The dataset is opened before the tab is built, and ContaClassi is called only once the tab
    // exists.
    void open() {
        fx->dm->openBase(cla());
        tab = std::make_unique<ClassesTab>(*fx->context);
        tab->ContaClassi();
    }
    void addClass(const QString& sidi, const QString& gra, const QString& den) {
        fx->dm->FQ.execSql("INSERT INTO CLA (SIDI, GRA, DEN) VALUES (?, ?, ?)", {sidi, gra, den});
    }

private slots:
    // The Italian locale is made the default once, before any case runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init() {
        fx = std::make_unique<SchoolsFixture>();
        // The codes and names are picked to separate the cases: three codes start with A0, two
        // classes have grade M, one name is lower case and one contains an apostrophe.
        addClass("A026", "S", "MATEMATICA");
        addClass("A028", "M", "MATEMATICA E SCIENZE");
        addClass("A030", "M", "musica nella scuola secondaria");
        addClass("AB24", "S", "L'INGLESE NEGLI ISTITUTI DI II GRADO");
        addClass("B017", "S", "LABORATORI DI SCIENZE E TECNOLOGIE MECCANICHE");
        addClass("EEEE", "E", "SCUOLA PRIMARIA");
    }
    void cleanup() {
        // The tab goes first because it holds a reference to the fixture's context.
        tab.reset();
        fx.reset();
    }

    void search_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Input>("input");
        QTest::addColumn<QStringList>("expected");
        // Typed "a0" is upper-cased to "A0", which matches A026, A028 and A030 as a prefix but not
        // AB24.
        QTest::newRow("code: lower-case letter and digit, upper-cased")
            << "Cod. SIDI"
            << "a0" << Input::Typed << QStringList{"A026", "A028", "A030"};
        QTest::newRow("grade") << "Grado"
                               << "m" << Input::Typed << QStringList{"A028", "A030"};
        // "mat" becomes "MAT" and matches both MATEMATICA names but not the lower-case "musica".
        QTest::newRow("name typed: upper-cased")
            << "Denominazione"
            << "mat" << Input::Typed << QStringList{"A026", "A028"};
        // A chosen item applies the text as it stands, so "mu" matches only the lower-case name.
        QTest::newRow("name chosen: exactly the lower-case text")
            << "Denominazione"
            << "mu" << Input::Chosen << QStringList{"A030"};
        QTest::newRow("name chosen: lower case finds no upper-case name")
            << "Denominazione"
            << "mat" << Input::Chosen << QStringList{};
        QTest::newRow("a quote stands for itself") << "Denominazione"
                                                   << "l'i" << Input::Typed << QStringList{"AB24"};
    }
    // Typed input goes through key clicks in the search box. Chosen input sets the text without
    // key events, so only the emitted activated signal starts the search.
    void search() {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(Input, input);
        QFETCH(QStringList, expected);
        open();
        // The combo starts on "Cod. SIDI", which the rows searching by code rely on.
        QCOMPARE(ui().cbCercaCLA->currentText(), QStringLiteral("Cod. SIDI"));
        const int index = ui().cbCercaCLA->findText(item);
        ui().cbCercaCLA->setCurrentIndex(index);
        if (input == Input::Typed) {
            QTest::keyClicks(ui().eCercaCLA, text);
        } else {
            ui().eCercaCLA->setText(text);
            emit ui().cbCercaCLA->activated(index);
        }
        // The order of the visible codes is compared as well as which codes they are.
        QCOMPARE(SchoolsFixture::column(cla(), "SIDI"), expected);
        QCOMPARE(ui().LabelNumClassi->text(), QString::number(expected.size()));
    }

    // After "A0" shows three rows and the cursor moves to the last, two backspaces empty the box.
    // All six rows come back and the cursor is on record 1. The clear button then empties the box
    // and restores the full count.
    void erasingTheTextShowsAllAndMovesToTheFirst() {
        open();
        QTest::keyClicks(ui().eCercaCLA, "A0");
        cla().last();
        QTest::keyClick(ui().eCercaCLA, Qt::Key_Backspace);
        QTest::keyClick(ui().eCercaCLA, Qt::Key_Backspace);
        QCOMPARE(cla().recordCount(), 6);
        QCOMPARE(cla().recNo(), 1);
        QCOMPARE(ui().LabelNumClassi->text(), QStringLiteral("6"));
        QTest::keyClicks(ui().eCercaCLA, "E");
        ui().bAzzeraCercaClassi->click();
        QVERIFY(ui().eCercaCLA->text().isEmpty());
        QCOMPARE(ui().LabelNumClassi->text(), QStringLiteral("6"));
    }

    // With the answer No queued, the delete action asks its question, leaves A030 in the table and
    // keeps it current and as the only selected row.
    void deletingAnsweredNoKeepsTheClassSelected() {
        open();
        QVERIFY(cla().locate({"SIDI"}, {"A030"}));
        cla().selection().select(cla().bookmark());
        fx->prompter.answerNo();
        ui().NavClaAdm->trigger(Navigator::Delete);
        QCOMPARE(fx->prompter.last().kind, Kind::Question);
        QCOMPARE(fx->prompter.last().caption,
                 QStringLiteral("Zelva: conferma eliminazione classe di concorso"));
        QCOMPARE(fx->prompter.last().text,
                 QStringLiteral("Eliminare la classe di concorso selezionata?"));
        QCOMPARE(fx->scalar("SELECT COUNT(*) FROM CLA WHERE SIDI = 'A030'").toInt(), 1);
        QCOMPARE(cla().text("SIDI"), QStringLiteral("A030"));
        QCOMPARE(cla().selection().ids(), std::vector<RowId>{cla().bookmark()});
    }

    // Whatever tab 4 shows (here a search for "A0"), the chooser offers every class once,
    // by name, and leaves the tab as it was.
    void chooserListsEveryClassOnceByName() {
        open();
        ClassChooser chooser(*fx->dm);
        QTest::keyClicks(ui().eCercaCLA, "A0");
        QCOMPARE(cla().recordCount(), 3);
        // The database's order of names (byte order of the code page).
        const QStringList expected{"CANCELLA",
                                   "AB24 L'INGLESE NEGLI ISTITUTI DI II GRADO",
                                   "B017 LABORATORI DI SCIENZE E TECNOLOGIE MECCANICHE",
                                   "A026 MATEMATICA",
                                   "A028 MATEMATICA E SCIENZE",
                                   "EEEE SCUOLA PRIMARIA",
                                   "A030 musica nella scuola secondaria"};
        // The popup is opened twice to check that a second opening lists the same seven items and
        // adds no duplicates.
        for (int opening = 0; opening < 2; ++opening) {
            chooser.showPopup();
            QVERIFY(chooser.view()->window()->width() >= ClassChooser::kListWidth);
            QStringList items;
            for (int i = 0; i < chooser.count(); ++i)
                items << chooser.itemText(i);
            QCOMPARE(items, expected);
            chooser.hidePopup();
        }
        // The chooser leaves the tab's search, its visible rows and its count label untouched.
        QCOMPARE(SchoolsFixture::column(cla(), "SIDI"), (QStringList{"A026", "A028", "A030"}));
        QCOMPARE(ui().eCercaCLA->text(), QStringLiteral("A0"));
        QCOMPARE(ui().LabelNumClassi->text(), QStringLiteral("3"));
    }

    // Member 7 starts with an old class. Choosing an item writes the whole item text to DENSIDI
    // and its code to MAT, and afterwards the chooser shows no current item.
    void chooserWritesTheMembersClass() {
        fx->dm->FQ.execSql("INSERT INTO ISC (ID, COGN, NOME, DENSIDI, MAT) VALUES (7, 'ROSSI', "
                           "'ANNA', 'X000 VECCHIA', 'X000')");
        fx->dm->openBase(fx->dm->ISC);
        ClassChooser chooser(*fx->dm);
        chooser.showPopup();
        const int index = chooser.findText("A028 MATEMATICA E SCIENZE");
        chooser.setCurrentIndex(index);
        chooser.hidePopup();
        emit chooser.activated(index);
        QCOMPARE(fx->scalar("SELECT DENSIDI FROM ISC WHERE ID = 7").toString(),
                 QStringLiteral("A028 MATEMATICA E SCIENZE"));
        QCOMPARE(fx->scalar("SELECT MAT FROM ISC WHERE ID = 7").toString(), QStringLiteral("A028"));
        QCOMPARE(chooser.currentIndex(), -1);

        // Item 0, CANCELLA, sets both columns to null, leaves ISC in Browse state and shows no
        // prompt.
        chooser.showPopup();
        chooser.setCurrentIndex(0);
        chooser.hidePopup();
        emit chooser.activated(0);
        QVERIFY(fx->scalar("SELECT DENSIDI FROM ISC WHERE ID = 7").isNull());
        QVERIFY(fx->scalar("SELECT MAT FROM ISC WHERE ID = 7").isNull());
        QCOMPARE(fx->dm->ISC.state(), Dataset::State::Browse);
        QVERIFY(fx->prompter.calls().isEmpty());
    }
};

// QTEST_MAIN provides main for this test, and the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestClasses)
#include "tst_classes.moc"
