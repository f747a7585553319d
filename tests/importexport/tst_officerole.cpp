/*
 * Tests the role rules and OfficeRoleUpdates' office and role updates against a real test
 * database. Rig connects a DataModule to a fresh TestDatabase, inserts three schools and four
 * members, and opens the ISC and SCU datasets. The DataModule and OfficeRoleUpdates in Rig share
 * one FakePrompter. Each test moves ISC to a member with show(), queues the prompter's answer,
 * then calls an update. It reads results both from the database through stored() and from the open
 * dataset.
 */
#include "common/AppError.h"
#include "data/DataModule.h"
#include "importexport/OfficeRoleUpdates.h"
#include "importexport/RoleRules.h"
#include "support/FakePrompter.h"
#include "support/FixedClock.h"
#include "support/TestDatabase.h"

#include <QTest>

// RoleChange must be a registered metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(RoleChange)

// The office and role updates of the member card on a real register.
class TestOfficeRole : public QObject {
    Q_OBJECT

    struct Rig {
        TestDatabase db;
        FakePrompter prompter;
        // Members are built in declaration order, so prompter exists before dm, and dm before
        // updates, which uses both.
        DataModule dm{prompter};
        OfficeRoleUpdates updates{dm, prompter};

        Rig() {
            dm.Conn.setTarget(db.target());
            dm.Conn.connect();
            // Builds a named-parameter insert from the map's sorted keys. {ID, NOME, UFF} gives
            // "INSERT INTO SCU (ID,NOME,UFF) VALUES (:ID,:NOME,:UFF)".
            const auto add = [&](const QString& table, const QVariantMap& values) {
                const QStringList columns = values.keys();
                dm.Conn.execute(
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                        .arg(table, columns.join(u','), columns.join(QStringLiteral(",:"))),
                    values);
            };
            add("SCU", {{"ID", 1}, {"NOME", "LICEO VOLTA"}, {"UFF", "UFFICIO VOLTA"}});
            add("SCU", {{"ID", 2}, {"NOME", "IC PASCOLI"}, {"UFF", "UFFICIO PASCOLI"}});
            add("SCU", {{"ID", 3}, {"NOME", "SENZA UFFICIO"}});
            add("ISC", {{"ID", 11},
                        {"COGN", "A"},
                        {"SEDE", "LICEO VOLTA"},
                        {"QUALIFICA", "DOC. MEDIA E EQ."}});
            // Member 12's school differs from the school's name only in case, and member 14 has no
            // qualification.
            add("ISC",
                {{"ID", 12}, {"COGN", "B"}, {"SEDE", "Liceo Volta"}, {"QUALIFICA", "COLL. SCOL."}});
            add("ISC",
                {{"ID", 13}, {"COGN", "C"}, {"SEDE", "IC PASCOLI"}, {"QUALIFICA", "doc el"}});
            add("ISC", {{"ID", 14}, {"COGN", "D"}, {"SEDE", "SENZA UFFICIO"}});
            dm.openBase(dm.ISC);
            dm.openBase(dm.SCU);
        }
        QVariant stored(int id, const QString& column) {
            return dm.Conn
                .select(QStringLiteral("SELECT %1 FROM ISC WHERE ID = %2").arg(column).arg(id))
                .rows.front()
                .front();
        }
        // QVERIFY fails the test but returns only from show(), so the caller goes on.
        void show(int id) { QVERIFY(dm.ISC.locate({"ID"}, {id})); }
    };

private slots:
    void roleRules_data() {
        QTest::addColumn<QString>("qualification");
        QTest::addColumn<RoleChange>("change");
        QTest::newRow("DIP") << "DIPENDENTE" << RoleChange{"T.I.", {}, "DIPL"};
        QTest::newRow("COL") << "COLL. SCOL." << RoleChange{"T.I.", {}, "ATA"};
        QTest::newRow("DOC with media e eq in lower case")
            << "DOC. media e eq." << RoleChange{"T.I.", "MEDIA", {}};
        // Lower-case "doc" changes no role, while lower-case "media e eq" is still matched, as the
        // row above shows.
        QTest::newRow("doc in lower case changes no role") << "doc. el." << RoleChange{};
        QTest::newRow("SUP") << "SUPPLENTE" << RoleChange{"T.D.", {}, {}};
        QTest::newRow("TEM with MEDIA EQ and SEC.SUP")
            << "TEMP. MEDIA EQ SEC.SUP" << RoleChange{"T.D.", "SUPERIORE", {}};
        QTest::newRow("MED.SUP") << "X MED.SUP" << RoleChange{{}, "SUPERIORE", {}};
    }
    void roleRules() {
        QFETCH(QString, qualification);
        QFETCH(RoleChange, change);
        QCOMPARE(::roleRules(qualification), change);
    }

    void officeOfTheMemberShownMatchesTheSchoolExactly() {
        Rig rig;
        rig.show(11);
        rig.updates.updateOfficeOfCurrent();
        QCOMPARE(rig.stored(11, "UFF").toString(), "UFFICIO VOLTA");
        QCOMPARE(rig.dm.ISC.text("UFF"), "UFFICIO VOLTA");

        rig.show(12); // differs from the school's name only in case
        // The school name must match exactly, so member 12 gets no office and the prompter reports
        // no match.
        rig.updates.updateOfficeOfCurrent();
        QCOMPARE(rig.prompter.last().text, "Nessuna corrispondenza trovata.");
        QCOMPARE(rig.prompter.last().caption, "Zelva: verifica collegamento fra i campi");
        QVERIFY(rig.stored(12, "UFF").isNull());
    }

    // Another office set the member's office meanwhile: the update asks before overwriting.
    void officeChangedMeanwhileIsAskedAbout() {
        Rig rig;
        rig.show(11);
        // A second connection writes outside the DataModule, so the open ISC dataset still holds
        // the old office.
        Connection otherOffice("other-office");
        otherOffice.setTarget(rig.db.target());
        otherOffice.connect();
        otherOffice.execute("UPDATE ISC SET UFF = 'ALTRO UFFICIO' WHERE ID = 11");
        // Choosing the registered values keeps the other office's change, in the database and in
        // the dataset.
        rig.prompter.answerText("Prendi quelli registrati");
        rig.updates.updateOfficeOfCurrent();
        QCOMPARE(rig.prompter.count(FakePrompter::Kind::Choice), 1);
        QCOMPARE(rig.stored(11, "UFF").toString(), "ALTRO UFFICIO");
        QCOMPARE(rig.dm.ISC.text("UFF"), "ALTRO UFFICIO");
    }

    void officeOfAllListedMembersSeesOnlyTheSchoolsShown() {
        FixedClock clock;
        Rig rig;
        // Hides IC PASCOLI, so member 13's school is not seen. Of the rest, member 12's school
        // differs in case and member 14's school has no office, leaving member 11 as the only
        // update.
        rig.dm.SCU.setFilter([](const Dataset& ds, RowId row) {
            return ds.rowValue(row, ds.fieldIndex("NOME")).toString() != "IC PASCOLI";
        });
        rig.dm.SCU.setFiltered(true);
        rig.show(13);
        QStringList reading;
        rig.updates.onReading = [&](const QString& text) { reading << text; };
        rig.prompter.answerYes();
        QCOMPARE(rig.updates.updateOfficeOfAll(), 1);
        // All four members are read, and the member shown is restored with no pending changes
        // left.
        QCOMPARE(reading.last(), "4 di 4");
        QCOMPARE(rig.stored(11, "UFF").toString(), "UFFICIO VOLTA");
        QCOMPARE(rig.stored(11, "MODDATA2").toDate(), clock.today());
        for (int skipped : {12, 13, 14})
            QVERIFY(rig.stored(skipped, "UFF").isNull());
        QCOMPARE(rig.dm.ISC.value("ID").toInt(), 13); // the member shown before
        QVERIFY(!rig.dm.ISC.cachedUpdates());
    }

    void roleOfAllListedMembersAppliesTheRules() {
        Rig rig;
        rig.show(14);
        rig.prompter.answerYes();
        // The count covers each member with a qualification, 13 included, although 13's rules
        // change nothing.
        QCOMPARE(rig.updates.updateRoleOfAll(), 3); // D has no qualification
        QCOMPARE(rig.stored(11, "RUOLO").toString(), "T.I.");
        QCOMPARE(rig.stored(11, "GRADO").toString(), "MEDIA");
        QCOMPARE(rig.stored(12, "CODMAT").toString(), "ATA");
        QVERIFY(rig.stored(13, "RUOLO").isNull());
        QCOMPARE(rig.dm.ISC.value("ID").toInt(), 14);
    }

    // The members are saved in one transaction: refused, it wrote none of them.
    void aRefusedSaveOfAllCountsNothingUpdated_data() {
        QTest::addColumn<bool>("office");
        QTest::newRow("office") << true;
        QTest::newRow("role") << false;
    }
    void aRefusedSaveOfAllCountsNothingUpdated() {
        QFETCH(bool, office);
        Rig rig;
        // The check refuses any office and the role T.I., so saving member 11 fails in either
        // case.
        rig.dm.Conn.execute("ALTER TABLE ISC ADD CONSTRAINT CK_PROVA CHECK (UFF IS NULL AND "
                            "(RUOLO IS NULL OR RUOLO <> 'T.I.'))");
        rig.show(11);
        int updated = -1;
        rig.updates.onUpdated = [&](int count) { updated = count; };
        rig.prompter.answerYes();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, office ? rig.updates.updateOfficeOfAll()
                                                       : rig.updates.updateRoleOfAll());
        // The refused transaction writes no member, the count reported is 0, and the member shown
        // stays 11.
        QCOMPARE(updated, 0);
        QVERIFY(rig.stored(11, "UFF").isNull());
        QVERIFY(rig.stored(11, "RUOLO").isNull());
        QCOMPARE(rig.dm.ISC.value("ID").toInt(), 11);
    }

    void roleOfTheMemberShownNeedsAQualification() {
        Rig rig;
        rig.show(14);
        rig.updates.updateRoleOfCurrent();
        QCOMPARE(rig.prompter.last().text, "Il campo *Ruolo-qualifica* è vuoto.");
        rig.show(12);
        rig.updates.updateRoleOfCurrent();
        // Member 12's qualification gives the role T.I., written with no question asked.
        QCOMPARE(rig.stored(12, "RUOLO").toString(), "T.I.");
    }

    void answeringNoChangesNothing() {
        Rig rig;
        rig.prompter.answerNo();
        // Answering no updates no member and returns 0.
        QCOMPARE(rig.updates.updateRoleOfAll(), 0);
        QVERIFY(rig.stored(11, "RUOLO").isNull());
    }
};

QTEST_GUILESS_MAIN(TestOfficeRole)
#include "tst_officerole.moc"
