/*
 * Exercises Dataset directly on a fresh embedded database for each test: reading values,
 * navigation, filters and sorting, writing edits back, cached updates, refresh, hooks, signals and
 * value conversion. Each test seeds rows with raw SQL through Connection, opens a Dataset with a
 * query and drives it the way a form would. It then checks both the dataset's own rows and,
 * through column, what the database actually holds. The last constructor argument lists the key
 * columns, and UTN uses two of them. ColumnKinds is tested on its own with a loader that fails
 * once.
 */
#include "data/ColumnKinds.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Dataset.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QTest>

// The dataset engine against a real embedded database.
class TestDataset : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<Connection> conn;

    // NOME is always 'N'; CODMAT and NOTE default to NULL, which several tests rely on.
    void insertMember(int id, const QString& cogn, const QVariant& codmat = QVariant(),
                      const QVariant& note = QVariant()) {
        conn->execute("INSERT INTO ISC (ID, COGN, NOME, CODMAT, NOTE) VALUES (?, ?, 'N', ?, ?)",
                      {id, cogn, codmat, note});
    }
    // Returns a null QVariant when the query yields no row.
    QVariant column(const QString& sql, const QVariantList& params = {}) {
        const SqlResult r = conn->select(sql, params);
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }
    // Reads by visible position, so the list follows the current filter and sort.
    QStringList surnames(Dataset& ds) {
        QStringList out;
        for (int p = 0; p < ds.recordCount(); ++p)
            out << ds.valueAt(p, ds.fieldIndex("COGN")).toString();
        return out;
    }

private slots:
    void init() {
        tdb = std::make_unique<TestDatabase>();
        conn = std::make_unique<Connection>("test");
        conn->setTarget(tdb->target());
        conn->connect();
    }
    // The connection goes before the database it points at.
    void cleanup() {
        conn.reset();
        tdb.reset();
    }

    void readsTrimmedCodesNullsAndTextBlobs() {
        // CODMAT gets a short code in a CHAR(4) column and NOTE an empty string, to check trimming
        // and that an empty value stays distinct from NULL.
        insertMember(1, "ROSSI", "ATA", "");
        insertMember(2, "ÀLVARO");
        // Accented text in the MSG text blob must come back unchanged.
        conn->execute("INSERT INTO MSG (ID, DATA, MSG) VALUES (1, CURRENT_TIMESTAMP, ?)",
                      {QStringLiteral("Perché è già così")});
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC ORDER BY ID");
        QCOMPARE(isc.recordCount(), 2);
        QCOMPARE(isc.value("CODMAT").toString(), QStringLiteral("ATA")); // CHAR(4) trimmed
        QVERIFY(!isc.isNull("NOTE"));                                      // empty, not NULL
        QCOMPARE(isc.value("NOTE").toString(), QString(""));
        isc.next();
        QVERIFY(isc.isNull("NOTE"));
        QVERIFY(isc.isNull("CODMAT"));
        QCOMPARE(isc.text("COGN"), QStringLiteral("ÀLVARO"));
        Dataset msg(*conn, "MSG", "MSG", {"ID"});
        msg.open("SELECT * FROM MSG");
        QCOMPARE(msg.value("MSG").toString(), QStringLiteral("Perché è già così"));
    }

    void binaryBlobRoundTripsByteForByte() {
        QByteArray bytes;
        // Each byte value from 0 to 255, then doubled to 512 bytes, so zero and high bytes sit
        // inside the blob.
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
        bytes += bytes;
        Dataset msg(*conn, "MSG", "MSG", {"ID"});
        msg.open("SELECT * FROM MSG");
        msg.append();
        msg.setValue("ID", 7);
        msg.setValue("DATA", QDateTime::currentDateTime());
        msg.setValue("MSG", QStringLiteral("allegato"));
        msg.setValue("ALLEGATO", bytes);
        msg.post();
        // Reopening re-reads from the database, so the comparison checks what was stored, not a
        // cached value.
        msg.open("SELECT * FROM MSG");
        QCOMPARE(msg.value("ALLEGATO").toByteArray(), bytes);
    }

    void navigationLocateAndBookmarks() {
        for (int i = 1; i <= 5; ++i)
            insertMember(i, QStringLiteral("C%1").arg(i));
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC ORDER BY ID");
        int walked = 0;
        for (isc.first(); !isc.eof(); isc.next())
            ++walked;
        QCOMPARE(walked, 5);
        // Walking past the end leaves recNo on the fifth and last row.
        QCOMPARE(isc.recNo(), 5);
        isc.prior();
        QCOMPARE(isc.recNo(), 4);
        const RowId mark = isc.bookmark();
        isc.first();
        QVERIFY(isc.bof());
        QVERIFY(isc.gotoBookmark(mark));
        QCOMPARE(isc.value("ID").toInt(), 4);
        // A case-insensitive locate finds C2 from c2; the default is case-sensitive and fails;
        // PartialKey matches C as a prefix, landing on the first row.
        QVERIFY(isc.locate({"COGN"}, {"c2"}, Dataset::CaseInsensitive));
        QCOMPARE(isc.value("ID").toInt(), 2);
        QVERIFY(!isc.locate({"COGN"}, {"c2"}));
        QVERIFY(isc.locate({"COGN"}, {"C"}, Dataset::PartialKey));
        QCOMPARE(isc.recNo(), 1);
    }

    void filterAndStableSort() {
        insertMember(1, "bianchi", "EEEE");
        insertMember(2, "ROSSI", "AAAA");
        insertMember(3, "Àlberti", "EEEE");
        insertMember(4, "BIANCHI", "MMMM");
        insertMember(5, QString(), "EEEE");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC ORDER BY ID");
        const int codmat = isc.fieldIndex("CODMAT");
        // Keeps the rows whose CODMAT is EEEE, which are IDs 1, 3 and 5.
        isc.setFilter([codmat](const Dataset& ds, RowId r) {
            return ds.rowValue(r, codmat).toString() == "EEEE";
        });
        isc.setFiltered(true);
        QCOMPARE(isc.recordCount(), 3);
        QCOMPARE(isc.recNo(), 1);
        isc.sortBy("COGN");
        QCOMPARE(surnames(isc), (QStringList{"", "Àlberti", "bianchi"})); // NULL first, Italian order
        isc.setFiltered(false);
        QCOMPARE(surnames(isc), (QStringList{"", "Àlberti", "bianchi", "BIANCHI", "ROSSI"}));
        isc.sortBy("CODMAT"); // ties keep the query's order
        // Worked order: AAAA first, then the three EEEE rows in ID order 1, 3, 5 rather than their
        // earlier COGN order, then MMMM.
        QCOMPARE(surnames(isc), (QStringList{"ROSSI", "bianchi", "Àlberti", "", "BIANCHI"}));
        isc.locate({"ID"}, {4});
        isc.sortBy("ID");
        QCOMPARE(isc.value("ID").toInt(), 4); // the current row survives sorting
        // open without text reruns the last query.
        isc.open();
        QVERIFY(isc.sortColumn().isEmpty()); // a re-open drops the sort
    }

    void editsWriteBackByKeyWithParameters() {
        insertMember(1, "ROSSI");
        insertMember(2, "VERDI");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC ORDER BY ID");
        // Quotes and a DELETE that must be stored verbatim; a count of 2 afterwards shows no extra
        // statement ran.
        const QString evil = QStringLiteral("O'Brien'); DELETE FROM ISC; --");
        isc.edit();
        isc.setValue("COGN", evil);
        isc.setValue("NDATA", QDate(1970, 3, 5));
        QCOMPARE(isc.state(), Dataset::State::Edit);
        isc.post();
        QCOMPARE(column("SELECT COGN FROM ISC WHERE ID = 1").toString(), evil);
        QCOMPARE(column("SELECT COUNT(*) FROM ISC").toInt(), 2);
        isc.append();
        isc.setValue("ID", 3);
        isc.setValue("NOME", evil);
        isc.post();
        QCOMPARE(column("SELECT NOME FROM ISC WHERE ID = 3").toString(), evil);
        QVERIFY(isc.locate({"ID"}, {2}));
        // Leaves IDs 1 and 3 in both the table and the dataset.
        QVERIFY(isc.deleteRow());
        QCOMPARE(column("SELECT COUNT(*) FROM ISC").toInt(), 2);
        QCOMPARE(isc.recordCount(), 2);
        // Removes row 3 behind the dataset, so the update by key at post matches nothing and
        // raises.
        conn->execute("DELETE FROM ISC WHERE ID = 3");
        isc.last();
        isc.edit();
        isc.setValue("NOTE", "x");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, isc.post()); // the row is gone
    }

    void cancelRestoresAndInsertCancelRemoves() {
        insertMember(1, "ROSSI");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC");
        isc.edit();
        isc.setValue("COGN", "BIANCHI");
        QCOMPARE(isc.text("COGN"), QStringLiteral("BIANCHI"));
        isc.cancel();
        QCOMPARE(isc.text("COGN"), QStringLiteral("ROSSI"));
        // Cancelling an insert must take the blank row out and report it through rowRemoved.
        QSignalSpy removed(&isc, &Dataset::rowRemoved);
        isc.insert();
        QCOMPARE(isc.recordCount(), 2);
        isc.cancel();
        QCOMPARE(isc.recordCount(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(column("SELECT COUNT(*) FROM ISC").toInt(), 1);
    }

    void requiredColumnsAreCheckedBeforeWriting() {
        Dataset utn(*conn, "UTN", "UTN", {"USN", "PSW"});
        utn.open("SELECT * FROM UTN");
        utn.append();
        utn.setValue("USN", "mario");
        // PSW is empty, so post refuses the row before writing and keeps it in Insert for
        // correction.
        utn.setValue("PSW", "");
        utn.setValue("LEV", "A");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, utn.post());
        QCOMPARE(utn.state(), Dataset::State::Insert);
        utn.setValue("PSW", "pw");
        utn.post();
        QCOMPARE(column("SELECT LEV FROM UTN WHERE USN = 'mario'").toString(), QStringLiteral("A"));
    }

    void cachedUpdatesApplyInOneTransactionOrNotAtAll() {
        insertMember(1, "ROSSI");
        insertMember(2, "VERDI");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC ORDER BY ID");
        // In cached mode post holds each change in the dataset instead of writing it.
        isc.setCachedUpdates(true);
        isc.edit();
        isc.setValue("NOTE", "prima");
        isc.post();
        isc.next();
        isc.edit();
        isc.setValue("ID", 1); // collides with the first member's key
        isc.post();
        QCOMPARE(isc.pendingUpdates(), 2);
        conn->startTransaction();
        // applyUpdates runs inside the caller's transaction; the key collision makes it throw, and
        // after the rollback the NOTE change is not in the table either.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, isc.applyUpdates());
        conn->rollback();
        isc.setCachedUpdates(false); // puts the rows back as they are in the database
        QVERIFY(column("SELECT NOTE FROM ISC WHERE ID = 1").isNull());
        isc.first();
        QVERIFY(isc.isNull("NOTE"));
        isc.next();
        QCOMPARE(isc.value("ID").toInt(), 2);

        isc.setCachedUpdates(true);
        isc.edit();
        isc.setValue("NOTE", "dopo");
        isc.post();
        QVERIFY(column("SELECT NOTE FROM ISC WHERE ID = 2").isNull()); // held, not written
        // The successful order here: start a transaction, apply, commit, then commitUpdates to
        // clear what was held, and only then leave cached mode.
        conn->startTransaction();
        isc.applyUpdates();
        conn->commit();
        isc.commitUpdates();
        isc.setCachedUpdates(false);
        QCOMPARE(column("SELECT NOTE FROM ISC WHERE ID = 2").toString(), QStringLiteral("dopo"));
    }

    void refreshKeepsCurrentRowAndSelection() {
        for (int i = 1; i <= 4; ++i)
            insertMember(i, QStringLiteral("C%1").arg(i));
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        // Sorted by COGN, the rows are IDs 1 to 4 at positions 0 to 3, so positions 0 and 3 select
        // IDs 1 and 4.
        isc.open("SELECT * FROM ISC ORDER BY COGN");
        isc.locate({"ID"}, {3});
        isc.selection().select(isc.rowIdAt(0));
        isc.selection().select(isc.rowIdAt(3));
        conn->execute("UPDATE ISC SET COGN = 'A0' WHERE ID = 4");
        conn->execute("DELETE FROM ISC WHERE ID = 1");
        // Refresh keeps ID 3 current, drops the deleted ID 1 from the selection and keeps ID 4,
        // which is now at position 0 because A0 sorts first.
        isc.refresh();
        QCOMPARE(isc.value("ID").toInt(), 3);
        QCOMPARE(isc.selection().count(), 1);
        QCOMPARE(isc.rowValue(isc.selection().ids().front(), isc.fieldIndex("ID")).toInt(), 4);
        QCOMPARE(isc.valueAt(0, isc.fieldIndex("COGN")).toString(), QStringLiteral("A0"));
    }

    void hooksCanDeclineAndReplaceErrors() {
        insertMember(1, "ROSSI");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC");
        isc.selection().select(isc.bookmark());
        // Returning false declines the delete: no row is removed and the selection is kept.
        isc.hooks.beforeDelete = [] { return false; };
        QVERIFY(!isc.deleteRow());
        QCOMPARE(isc.recordCount(), 1);
        QCOMPARE(isc.selection().count(), 1);
        // onError receives the database error and may throw its own in its place; the failed open
        // leaves the dataset inactive.
        isc.hooks.onError = [](const DatabaseError&) { throw DatabaseError("sostituito"); };
        try {
            isc.open("SELECT * FROM NESSUNA_TABELLA");
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("sostituito"));
        }
        QVERIFY(!isc.isActive());
    }

    void disabledControlsHearNothingUntilEnabled() {
        for (int i = 1; i <= 3; ++i)
            insertMember(i, QStringLiteral("C%1").arg(i));
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC");
        QSignalSpy moved(&isc, &Dataset::currentChanged);
        // While disabled, moves emit no currentChanged; enableControls then emits exactly one, for
        // the final position, row 3.
        isc.disableControls();
        for (isc.first(); !isc.eof(); isc.next()) {
        }
        QCOMPARE(moved.count(), 0);
        isc.enableControls();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(isc.recNo(), 3);
    }

    void restrictedOpenKeepsOnlyAcceptedRowsAtEveryRefresh() {
        // IDs 1 to 6 get the surnames C6 down to C1, so sorting by COGN reverses the ID order.
        for (int i = 1; i <= 6; ++i)
            insertMember(i, QStringLiteral("C%1").arg(7 - i));
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        const auto evenIds = [](const QSqlRecord& record, const SqlRow& row) {
            return row[record.indexOf("ID")].toInt() % 2 == 0;
        };
        // Even IDs 2, 4 and 6 carry C5, C3 and C1, which the COGN order lists as C1, C3, C5.
        isc.openRestricted("SELECT * FROM ISC ORDER BY COGN", evenIds);
        QCOMPARE(surnames(isc), (QStringList{"C1", "C3", "C5"}));
        insertMember(8, "C0");
        // Refresh keeps the restriction, so the new even ID 8 with C0 appears first.
        isc.refresh();
        QCOMPARE(surnames(isc), (QStringList{"C0", "C1", "C3", "C5"}));
        isc.open("SELECT * FROM ISC ORDER BY COGN"); // a new query drops the restriction
        QCOMPARE(isc.recordCount(), 7);
    }

    // Edits never make rows: neither on an empty result nor when a filter hides every row.
    void editWithoutAShownRowDoesNothing_data() {
        QTest::addColumn<bool>("filtered");
        QTest::newRow("empty result") << false;
        QTest::newRow("every row filtered out") << true;
    }
    void editWithoutAShownRowDoesNothing() {
        QFETCH(bool, filtered);
        insertMember(1, "ROSSI");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        // Both data rows leave no visible row: one uses a query that matches nothing, the other a
        // filter that rejects the one row.
        isc.open(filtered ? "SELECT * FROM ISC" : "SELECT * FROM ISC WHERE ID < 0");
        isc.setFilter([](const Dataset&, RowId) { return false; });
        isc.setFiltered(filtered);
        isc.edit();
        QCOMPARE(isc.state(), Dataset::State::Browse);
        QCOMPARE(isc.recordCount(), 0);
        // With no shown row, setValue throws and post writes nothing, so the table keeps its one
        // row.
        QVERIFY_THROWS_EXCEPTION(AppError, isc.setValue("COGN", "X"));
        isc.post();
        QCOMPARE(column("SELECT COUNT(*) FROM ISC").toInt(), 1);
    }

    void reopeningStoresTheEditInProgress() {
        insertMember(1, "ROSSI");
        insertMember(2, "VERDI");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC ORDER BY ID");
        isc.edit();
        isc.setValue("NOTE", "scritta");
        // Opening a new query posts the pending edit first, so the note reaches row 1.
        isc.open("SELECT * FROM ISC WHERE ID = 2");
        QCOMPARE(column("SELECT NOTE FROM ISC WHERE ID = 1").toString(), QStringLiteral("scritta"));
        // A refused post stops the new query: the rows and the edit stay for the operator.
        isc.edit();
        // Row 2 now carries ID 1, so the implicit post fails and the open is abandoned.
        isc.setValue("ID", 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, isc.open("SELECT * FROM ISC"));
        QCOMPARE(isc.recordCount(), 1);
        QCOMPARE(isc.state(), Dataset::State::Edit);
    }

    void aFailedReadOfColumnKindsIsAskedAgain() {
        int reads = 0;
        // The loader takes a table name; its first call throws, and later calls report CODMAT as
        // fixed text.
        ColumnKinds kinds([&reads](const QString&) -> ColumnKinds::TableColumns {
            if (++reads == 1)
                throw DatabaseError("connessione persa durante la lettura");
            return {{"CODMAT", ColumnKind::FixedText}};
        });
        QSqlRecord record;
        QSqlField codmat("CODMAT", QMetaType::fromType<QString>(), "ISC");
        record.append(codmat);
        // A column with no table name comes back as Plain.
        record.append(QSqlField("TOTALE", QMetaType::fromType<int>())); // an expression
        // A failed read is not remembered, so the next call to of asks the loader again.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, kinds.of(record));
        QCOMPARE(kinds.of(record), (QVector<ColumnKind>{ColumnKind::FixedText, ColumnKind::Plain}));
        kinds.of(record);
        QCOMPARE(reads, 2); // kept once read
    }

    void setValueConvertsAndRefusesBadValues() {
        insertMember(1, "ROSSI");
        Dataset isc(*conn, "ISC", "ISC", {"ID"});
        isc.open("SELECT * FROM ISC");
        isc.edit();
        // CARTADOC converts text: 1 becomes the number 1, an empty string becomes NULL, and
        // non-numeric text throws AppError.
        isc.setValue("CARTADOC", "1");
        QCOMPARE(isc.value("CARTADOC").toInt(), 1);
        isc.setValue("CARTADOC", "");
        QVERIFY(isc.isNull("CARTADOC"));
        QVERIFY_THROWS_EXCEPTION(AppError, isc.setValue("CARTADOC", "uno"));
        // A null QString clears NOME to NULL, and post writes that NULL to the table.
        isc.setValue("NOME", QString());
        QVERIFY(isc.isNull("NOME"));
        isc.post();
        QVERIFY(column("SELECT NOME FROM ISC").isNull());
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
