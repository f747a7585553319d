// The engine's layout: pagination with headers and footers, page numbers and totals,
// groups, labels, growing and shrinking texts, master and detail rows, page breaks.
#include "ReportFixture.h"
#include "reportengine/ReportError.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Member list used by the pagination tests. Content is 277 mm tall between 10 mm margins on a 297
// mm page. Page 1 loses the title (20), page header (10), column header (6) and footer (6), which
// leaves 235 mm, so 47 rows of 5 mm. Later pages lose only the header, column header and footer,
// which leaves 255 mm, so 51 rows. In the footer, COUNT(ISC) counts the rows of its own page. In
// the summary, it counts every row.
const char* const kMembersList =
    "<band type='reportTitle' height='20'><text x='0' y='0' width='190' height='8'>Elenco al "
    "[Date]</text></band>"
    "<band type='pageHeader' height='10'><text x='0' y='0' width='190' height='8'>Elenco "
    "iscritti</text></band>"
    "<band type='columnHeader' height='6'><text x='0' y='0' width='60' height='5'>Cognome e "
    "nome</text></band>"
    "<band type='masterData' dataset='ISC' height='5'>"
    "<text x='0' y='0' width='10' height='5'>[Line].</text>"
    "<text x='10' y='0' width='60' height='5'>[ISC.\"COGN\"] [ISC.\"NOME\"]</text></band>"
    "<band type='pageFooter' height='6'><text x='0' y='0' width='100' height='5'>Pagina [Page] "
    "di [TotalPages]</text><text x='100' y='0' width='90' height='5'>righe "
    "[COUNT(ISC)]</text></band>"
    "<band type='reportSummary' height='10'><text x='0' y='2' width='190' height='5'>Iscritti: "
    "[COUNT(ISC)] - somma ID [SUM(ISC.\"ID\")]</text></band>";

// Keeps only the member names, which the fixture's members all start with. The case-sensitive
// pattern leaves out the "Cognome e nome" column header.
QStringList namesOn(const RenderedPage& page) {
    return textsOf(page).filter(QRegularExpression("^COGNOME"));
}

} // namespace

// Each slot builds datasets in the fixture's database and runs a report given as band markup. It
// then checks the texts and rectangles the engine laid out, in millimetres from the page's top
// left corner.
class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    // One database for the whole test, emptied before each function.
    void init() { m_fixture.clear(); }

    // 120 members split 47 + 51 + 22 over three pages, by the band heights worked out at
    // kMembersList.
    void membersListFillsPagesWithHeadersFootersAndTotals() {
        ReportFixture& f = m_fixture;
        f.addMembers(120);
        const RenderedReport r = f.run(ReportFixture::report(kMembersList));
        // Page 1 holds 47 rows under the title and headers, page 2 51, page 3 the rest.
        QCOMPARE(r.pageCount(), 3);
        // The remaining 22 rows go on page 3: 120 - 47 - 51.
        const int perPage[] = {47, 51, 22};
        int first = 1;
        for (int p = 0; p < 3; ++p) {
            const QStringList texts = textsOf(r.pages[size_t(p)]);
            const QStringList names = namesOn(r.pages[size_t(p)]);
            QCOMPARE(names.size(), perPage[p]);
            // Names are zero-padded to three digits. Pages start with members 1, 48 and 99, the
            // running total of the rows before them.
            QCOMPARE(names.first(), QString("COGNOME%1 NOME%1").arg(first, 3, 10, QChar('0')));
            first += perPage[p];
            // The page header and column header repeat once on every page. The title appears only
            // on page 1.
            QCOMPARE(texts.count("Elenco iscritti"), 1);
            QCOMPARE(texts.count("Cognome e nome"), 1);
            QVERIFY(texts.contains(QString("Pagina %1 di 3").arg(p + 1)));
            // The page footer counts only that page's rows, not the running total.
            QVERIFY(texts.contains(QString("righe %1").arg(perPage[p])));
        }
        const QStringList firstPage = textsOf(r.pages[0]);
        QCOMPARE(firstPage.first(), QStringLiteral("Elenco al 14/03/2026"));
        // "[Line]." of the 47th row, the last one that fits on page 1.
        QVERIFY(firstPage.contains("47."));
        // The summary follows the last row, on page 3 only. The sum of IDs 1 to 120 is 120 × 121 /
        // 2 = 7260.
        QVERIFY(textsOf(r.pages[2]).contains("Iscritti: 120 - somma ID 7260"));
        QVERIFY(!textsOf(r.pages[1]).contains("Iscritti: 120 - somma ID 7260"));
        // The footer sits at the bottom of each page, the rows stop above it.
        for (const RenderedPage& page : r.pages) {
            // The footer's top is 297 - 10 (margin) - 6 (footer height) = 281. No other item may
            // cross it.
            for (const Primitive& p : page.items) {
                if (p.text.startsWith("Pagina") || p.text.startsWith("righe"))
                    QCOMPARE(p.rect.top(), 281.0);
                else
                    QVERIFY(p.rect.bottom() <= 281.0 + 1e-6);
            }
        }
    }

    // With no rows, the frame still prints: title, headers, one footer and the summary with zero
    // aggregates. TotalPages is then 1.
    void emptyDatasetPrintsTheFrame() {
        ReportFixture& f = m_fixture;
        f.addMembers(0);
        const RenderedReport r = f.run(ReportFixture::report(kMembersList));
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(textsOf(r.pages[0]).contains("Iscritti: 0 - somma ID 0"));
        QVERIFY(textsOf(r.pages[0]).contains("Pagina 1 di 1"));
    }

    // Sorted, the groups come out in town order, and each footer counts its group's schools.
    // Unsorted, a group ends whenever the town changes from one row to the next. No two adjacent
    // schools share a town, so that gives seven groups of one.
    void groupsHaveAHeaderAndAFooterEach_data() {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("sorted by the group")
            << "true" << QStringList{"CARPI",    "S2", "S5",           "S7",      "3 a CARPI",
                                     "MODENA",   "S1", "S3",           "S6",      "3 a MODENA",
                                     "SASSUOLO", "S4", "1 a SASSUOLO", "7 scuole"};
        QTest::newRow("in the dataset's order")
            << "false"
            << QStringList{"MODENA", "S1", "1 a MODENA", "CARPI",    "S2", "1 a CARPI",
                           "MODENA", "S3", "1 a MODENA", "SASSUOLO", "S4", "1 a SASSUOLO",
                           "CARPI",  "S5", "1 a CARPI",  "MODENA",   "S6", "1 a MODENA",
                           "CARPI",  "S7", "1 a CARPI",  "7 scuole"};
    }

    // The sortRows option of the group header decides whether rows are regrouped by town or taken
    // as they come.
    void groupsHaveAHeaderAndAFooterEach() {
        QFETCH(QString, sort);
        QFETCH(QStringList, texts);
        ReportFixture& f = m_fixture;
        addSchoolsInThreeTowns();
        const QByteArray bands =
            schoolsByTown("6", "sortRows='" + sort.toLatin1() + "'") +
            "<band type='reportSummary' height='6'><text x='0' y='0' width='50' "
            "height='5'>[COUNT(SCU)] scuole</text></band>";
        const RenderedReport r = f.run(ReportFixture::report(bands.constData()));
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(textsOf(r.pages[0]), texts);
        QCOMPARE(f.scu.recNo(), 1); // the report sorted its own view, not the dataset
    }

    // A group's order and its breaks follow the typed value, while the text only prints it. As
    // texts, "100" would come before "9", "01/07/2005" before "01/01/2023", and the two instants
    // would merge into one group.
    void groupsCompareTheirValuesNotTheirTexts_data() {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("groups");
        // %1 takes the column under test. The bound values are the ID (i + 1) and the raw value.
        const QString member = "INSERT INTO ISC (ID, COGN, %1) VALUES (?, 'X', ?)";
        // Dates print day first, negative numbers sort by their digits as texts, and two
        // instants some seconds apart print as the same minute.
        QTest::newRow("dates") << member.arg("NDATA") << "ISC.\"NDATA\""
                               << QStringList{"2023-01-01", "2016-04-01", "2005-07-01"}
                               << QStringList{"01/07/2005", "01/04/2016", "01/01/2023"};
        QTest::newRow("numbers") << member.arg("CARTADOC") << "ISC.\"CARTADOC\""
                                 << QStringList{"9", "-3", "-10", "100"}
                                 << QStringList{"-10", "-3", "9", "100"};
        QTest::newRow("instants")
            << "INSERT INTO POLL (ID, TIT, QUE, DATAEND, DATASTART) VALUES (?, 'T', 'Q', "
               "'2026-04-01', ?)"
            << "POLL.\"DATASTART\"" << QStringList{"2026-03-14 10:30:40", "2026-03-14 10:30:05"}
            << QStringList{"14/03/2026 10:30", "14/03/2026 10:30"};
    }

    void groupsCompareTheirValuesNotTheirTexts() {
        QFETCH(QString, insert);
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        QFETCH(QStringList, groups);
        ReportFixture& f = m_fixture;
        for (int i = 0; i < values.size(); ++i)
            f.conn.execute(insert, {i + 1, values[i]});
        // Both datasets are opened, because the row under test fills only one of them. The other
        // stays empty.
        f.isc.open("SELECT * FROM ISC ORDER BY ID");
        f.poll.open("SELECT * FROM POLL ORDER BY ID");
        // The same bracketed field is both the group condition and the printed text.
        const QByteArray expression = "[" + field.toLatin1() + "]";
        // The master band has height 0, so only the group headers print. Its dataset is the part
        // of the field before the dot, for example ISC from ISC."NDATA".
        const QByteArray bands = "<band type='groupHeader' height='5' sortRows='true' condition='" +
                                 expression + "'><text x='0' y='0' width='50' height='5'>" +
                                 expression + "</text></band><band type='masterData' dataset='" +
                                 field.section('.', 0, 0).toLatin1() + "' height='0'/>";
        const RenderedReport r = f.run(ReportFixture::report(bands.constData()));
        QCOMPARE(textsOf(r.pages[0]), groups);
    }

    // Custom 100 × 60 mm paper with 10 mm margins leaves 40 mm. Flowing, page 1 holds CARPI (5 +
    // 15 + 5 = 25), the MODENA header, S1 and S3 (40), so S6 opens page 2. Kept together, MODENA
    // needs 25 mm but only 15 remain, so the whole group moves, and SASSUOLO's 15 mm still fit
    // after it. Repeated, MODENA's header is printed again above S6.
    void groupsKeepTogetherOrRepeatTheirHeader_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("secondPage");
        // 40 mm of content: CARPI's group (25 mm) fits, MODENA's does not fit in what is left.
        QTest::newRow("flowing") << ""
                                 << QStringList{"S6", "3 a MODENA", "SASSUOLO", "S4",
                                                "1 a SASSUOLO"};
        QTest::newRow("kept together")
            << "keepTogether='true'" << QStringList{"MODENA",     "S1",       "S3", "S6",
                                                    "3 a MODENA", "SASSUOLO", "S4", "1 a SASSUOLO"};
        QTest::newRow("header repeated")
            << "repeatOnEveryPage='true'"
            << QStringList{"MODENA", "S6", "3 a MODENA", "SASSUOLO", "S4", "1 a SASSUOLO"};
    }

    void groupsKeepTogetherOrRepeatTheirHeader() {
        QFETCH(QString, option);
        QFETCH(QStringList, secondPage);
        ReportFixture& f = m_fixture;
        addSchoolsInThreeTowns();
        // Group bands 5 mm high, the same as a school row.
        const QByteArray bands = schoolsByTown("5", "sortRows='true' " + option.toLatin1());
        const RenderedReport r = f.run(
            ReportFixture::report(bands.constData(), "paper='Custom' width='100' height='60'"));
        QCOMPARE(r.pageCount(), 2);
        QCOMPARE(textsOf(r.pages[1]), secondPage);
    }

    // With 8 mm group bands, a group is 8 + 3 × 5 + 8 = 31 mm. Without a header, MODENA fits the
    // empty 40 mm of page 2. With a 10 mm header every page has only 30 mm, so the group flows
    // instead. Page 1 ends after S7 (10 + 8 + 15 = 33), page 2 takes the CARPI footer, MODENA, S1
    // and S3 (36), and S6 would reach 41.
    void aGroupKeptTogetherBreaksOnlyWhenItFitsUnderTheNextPagesHeaders_data() {
        QTest::addColumn<QString>("pageHeader");
        QTest::addColumn<QStringList>("secondPage");
        // Pages with 40 mm of content; CARPI's and MODENA's groups take 31 mm each. CARPI's
        // fills page 1 and MODENA's does not fit what is left.
        QTest::newRow("MODENA fits an empty page: it starts one")
            << "" << QStringList{"MODENA", "S1", "S3", "S6", "3 a MODENA"};
        // Under a 10 mm header no page has room for MODENA: a new page would not keep it
        // together, so it goes on at once.
        QTest::newRow("MODENA fits no page: it goes on")
            << "<band type='pageHeader' height='10'><text x='0' y='0' width='50' "
               "height='5'>Scuole</text></band>"
            << QStringList{"Scuole", "3 a CARPI", "MODENA", "S1", "S3"};
    }

    // The page header, when given, is put ahead of the group bands, so it takes its 10 mm off
    // every page.
    void aGroupKeptTogetherBreaksOnlyWhenItFitsUnderTheNextPagesHeaders() {
        QFETCH(QString, pageHeader);
        QFETCH(QStringList, secondPage);
        addSchoolsInThreeTowns();
        const QByteArray bands =
            pageHeader.toLatin1() + schoolsByTown("8", "sortRows='true' keepTogether='true'");
        const RenderedReport r = m_fixture.run(
            ReportFixture::report(bands.constData(), "paper='Custom' width='100' height='60'"));
        QCOMPARE(textsOf(r.pages[1]), secondPage);
    }

    // IDs 1, 2 and 4 sum to 7. The average is 7 / 3 = 2.333…, printed with two decimals and a
    // comma as 2,33. The first member's share is 1 / 7 = 14.2857…%, printed as 14,29. The sum is a
    // whole number and prints without decimals. The mask "number:0,0" forces one decimal on all of
    // them: 2,3, 14,3, 7,0.
    void averagesPrintTwoDecimalsUnlessMasked_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("texts");
        // IDs 1, 2 and 4; the current member is the first.
        QTest::newRow("no mask") << ""
                                 << QStringList{"media 2,33", "14,29 %", "somma 7",
                                                "media 2,33 sulla pagina"};
        QTest::newRow("a mask") << "format='number:0,0'"
                                << QStringList{"media 2,3", "14,3 %", "somma 7,0",
                                               "media 2,3 sulla pagina"};
    }

    void averagesPrintTwoDecimalsUnlessMasked() {
        QFETCH(QString, format);
        QFETCH(QStringList, texts);
        ReportFixture& f = m_fixture;
        for (int id : {1, 2, 4})
            f.conn.execute("INSERT INTO ISC (ID, COGN) VALUES (?, 'X')", {id});
        f.isc.open("SELECT * FROM ISC ORDER BY ID");
        // %1 is the y position and %2 the content. An empty format leaves the text unmasked.
        const QByteArray text =
            "<text x='0' y='%1' width='90' height='5' " + format.toLatin1() + ">%2</text>";
        // The first arg() replaces %1 and the second %2. The content holds no digit after its "%",
        // so it adds no placeholder.
        const auto at = [&](int y, const char* content) {
            return QString::fromLatin1(text).arg(y).arg(QLatin1String(content)).toLatin1();
        };
        // The title prints whole-dataset totals even though it comes before the rows. The master
        // band has height 0, so it only feeds the aggregates. The footer's average covers all
        // three rows, which all fall on page 1.
        const QByteArray bands =
            "<band type='reportTitle' height='15'>" + at(0, "media [AVG(ISC.\"ID\")]") +
            at(5, "[PERCENT(ISC.\"ID\")] %") + at(10, "somma [SUM(ISC.\"ID\")]") +
            "</band><band type='pageFooter' height='5'>" +
            at(0, "media [AVG(ISC.\"ID\")] sulla pagina") +
            "</band><band type='masterData' dataset='ISC' height='0'/>";
        QCOMPARE(textsOf(f.run(ReportFixture::report(bands.constData())).pages[0]), texts);
    }

    // Three columns across 190 mm with two 5 mm gaps are 60 mm wide each, so they start at x = 10,
    // 75 and 140. Rows of 25 mm start at y = 10, 35 and 60. The summary follows the last row at 60
    // + 25 = 85, back in the first column.
    void labelsFillThreeColumnsAcrossThenDown() {
        ReportFixture& f = m_fixture;
        f.addMembers(7);
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='masterData' dataset='ISC' height='25' columns='3' columnGap='5'>"
            "<text x='0' y='0' width='55' height='5'>[ISC.\"COGN\"]</text>"
            "<text x='0' y='5' width='55' height='5'>[ISC.\"RCOM\"]</text></band>"
            "<band type='reportSummary' height='5'><text x='0' y='0' width='50' "
            "height='5'>fine</text></band>"));
        QCOMPARE(r.pageCount(), 1);
        QStringList at;
        for (const Primitive& p : r.pages[0].items)
            at << QString("%1@%2,%3").arg(p.text).arg(p.rect.x()).arg(p.rect.y());
        QCOMPARE(
            at, (QStringList{"COGNOME001@10,10", "MODENA@10,15", "COGNOME002@75,10", "CARPI@75,15",
                             "COGNOME003@140,10", "SASSUOLO@140,15", "COGNOME004@10,35",
                             "MODENA@10,40", "COGNOME005@75,35", "CARPI@75,40", "COGNOME006@140,35",
                             "SASSUOLO@140,40", "COGNOME007@10,60", "MODENA@10,65", "fine@10,85"}));
    }

    // A note of 25 words wraps over many lines in a 30 mm box and grows past 20 mm. Items come in
    // band order for each row: note, name, "accanto".
    void aGrowingTextPushesWhatIsUnderIt() {
        ReportFixture& f = m_fixture;
        // 25 words joined by single spaces, with no space at the end.
        const QString longNote = QString("parola ").repeated(25).trimmed();
        f.conn.execute("INSERT INTO ISC (ID, COGN, NOTE) VALUES (1, 'LUNGO', ?)", {longNote});
        f.conn.execute("INSERT INTO ISC (ID, COGN, NOTE) VALUES (2, 'BREVE', 'corta')");
        f.isc.open("SELECT * FROM ISC ORDER BY ID");
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='masterData' dataset='ISC' height='12'>"
            "<text x='0' y='0' width='30' height='6' canGrow='true'>[ISC.\"NOTE\"]</text>"
            "<text x='0' y='6' width='30' height='5'>[ISC.\"COGN\"]</text>"
            "<text x='40' y='0' width='30' height='5'>accanto</text></band>"));
        const auto& items = r.pages[0].items;
        QCOMPARE(items.size(), size_t(6));
        // Row 1's items open the list in the band's markup order.
        const QRectF note = items[0].rect, name = items[1].rect, beside = items[2].rect;
        QVERIFY2(note.height() > 20, qPrintable(r.dump()));
        QCOMPARE(name.top(), note.bottom());                           // pushed down by the growth
        QCOMPARE(beside.top(), 10.0);                                  // beside, not under: stays
        // The band is its designed 12 mm plus the note's growth, so it ends 6 mm below the note,
        // where the name was designed to sit.
        QCOMPARE(items[3].rect.top(), note.top() + note.height() + 6); // the band grew as much
        QCOMPARE(items[3].rect.height(), 6.0); // a short note keeps its designed height
        QCOMPARE(items[4].rect.top(), items[3].rect.top() + 6);
    }

    // Row 1 keeps the full 12 mm band: UNO at 10, address at 15, "-" at 18.5. Row 2 starts at 22.
    // Its empty address still yields an item, at 27, but gives up its 3.5 mm, so "-" moves up to
    // 27. The band shrinks to 8.5 mm and the summary starts at 22 + 8.5 = 30.5.
    void anEmptyShrinkingTextGivesUpItsHeight() {
        ReportFixture& f = m_fixture;
        f.conn.execute("INSERT INTO ISC (ID, COGN, IND) VALUES (1, 'UNO', 'VIA ROMA 1')");
        f.conn.execute("INSERT INTO ISC (ID, COGN) VALUES (2, 'DUE')");
        f.isc.open("SELECT * FROM ISC ORDER BY ID");
        // The address is designed lower than a line of 10 points in any font, so a filled one
        // keeps its height and an empty one gives it all up.
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='masterData' dataset='ISC' height='12' canShrink='true'>"
            "<text x='0' y='0' width='60' height='5'>[ISC.\"COGN\"]</text>"
            "<text x='0' y='5' width='60' height='3.5' canShrink='true'>[ISC.\"IND\"]</text>"
            "<text x='0' y='8.5' width='60' height='3.5'>-</text></band>"
            "<band type='reportSummary' height='5'><text x='0' y='0' width='50' "
            "height='5'>fine</text></band>"));
        QStringList at;
        for (const Primitive& p : r.pages[0].items)
            at << QString("%1@%2").arg(p.text).arg(p.rect.y());
        QCOMPARE(at, (QStringList{"UNO@10", "VIA ROMA 1@15", "-@18.5", "DUE@22", "@27", "-@27",
                                  "fine@30.5"}));
    }

    // 2500 words in one growing text span several pages. Each page's piece must stay between the
    // 12 mm header and the 10 mm footer and continue at the top of the next page's data area.
    void aTextTallerThanAPageGoesOnBelowTheNextPagesHeaders() {
        ReportFixture& f = m_fixture;
        QStringList words;
        for (int i = 1; i <= 2500; ++i)
            words << QString("parola%1").arg(i);
        const QString recipients = words.join(' ');
        // The recipients of a bulk mail, in the mail archive.
        const QString insert =
            "INSERT INTO MSG (ID, DATA, OGG, MSG, EMAIL) VALUES (?, '2026-03-14', ?, 'testo', ?)";
        f.conn.execute(insert, {1, "PRIMO", recipients});
        f.conn.execute(insert, {2, "SECONDO", "breve"});
        f.msg.open("SELECT * FROM MSG ORDER BY ID");
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='pageHeader' height='12'><text x='0' y='0' width='190' "
            "height='8'>Destinatari</text></band>"
            "<band type='masterData' dataset='MSG' height='16'>"
            "<rect x='0' y='0' width='190' height='16'/>"
            "<text x='1' y='1' width='60' height='5'>[MSG.\"OGG\"]</text>"
            "<text x='1' y='6' width='188' height='5' canGrow='true'>[MSG.\"EMAIL\"]</text>"
            "<text x='1' y='11' width='60' height='5'>fine [MSG.\"OGG\"]</text></band>"
            "<band type='pageFooter' height='10'><text x='0' y='5' width='190' height='5'>Pagina "
            "[Page] di [TotalPages]</text></band>"));
        QVERIFY2(r.pageCount() >= 4, qPrintable(QString::number(r.pageCount())));
        // Top margin plus page header height.
        const double dataTop = 10 + 12;
        // Page height minus the bottom margin and the footer height.
        const double dataBottom = 297 - 10 - 10;
        QString printed;
        for (int p = 0; p < r.pageCount(); ++p) {
            const RenderedPage& page = r.pages[size_t(p)];
            // Set when a piece of the recipients starts exactly at dataTop. Every page after the
            // first must have one.
            bool continues = false;
            for (const Primitive& item : page.items) {
                const QRectF box = item.rect.normalized();
                if (item.text == "Destinatari" || item.text.startsWith("Pagina"))
                    continue;
                // Everything of the band lies between the headers and the footer.
                QVERIFY2(box.top() >= dataTop - 1e-6 && box.bottom() <= dataBottom + 1e-6,
                         qPrintable(QString("page %1: %2").arg(p + 1).arg(r.dump())));
                // Concatenating the pieces must rebuild the joined string, so the spaces between
                // words have to stay inside the pieces.
                if (item.text.startsWith("parola")) {
                    printed += item.text;
                    continues = continues || qAbs(box.top() - dataTop) < 1e-6;
                }
            }
            QVERIFY(
                textsOf(page).contains(QString("Pagina %1 di %2").arg(p + 1).arg(r.pageCount())));
            if (p > 0)
                QVERIFY2(continues,
                         qPrintable(QString("page %1 does not go on at the top").arg(p + 1)));
        }
        QCOMPARE(printed, recipients); // every word, once, in order
        // The rest of the row and the next row follow the text's last lines.
        const QStringList last = textsOf(r.pages.back());
        // "fine PRIMO" must come after the first recipients piece on the last page.
        QVERIFY(last.indexOf("fine PRIMO") > last.indexOf(QRegularExpression("^parola")));
        QVERIFY(last.contains("SECONDO"));
    }

    // Answers are inserted alternating between polls, so each detail row has to be picked by
    // ID_POLL = ID. Gita: 30 + 10 = 40, so 75 % and 25 %. Orario: 1 + 1 + 2 = 4, so 25, 25 and 50
    // %. Vuoto has no answers and prints 0 with no detail rows. The summary totals 44. [Line]
    // restarts at 1 under each master.
    void detailsFollowTheirMasterWithShares() {
        ReportFixture& f = m_fixture;
        f.conn.execute(
            "INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (1, 'Gita', 'Dove?', "
            "'2026-01-01', '2026-02-01')");
        f.conn.execute(
            "INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (2, 'Orario', 'Quando?', "
            "'2026-01-01', '2026-02-01')");
        f.conn.execute(
            "INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (3, 'Vuoto', '?', "
            "'2026-01-01', '2026-02-01')");
        // Each row is an answer: its ID, the poll it belongs to, its text and its votes.
        const struct {
            int id, poll;
            const char* text;
            int votes;
        } answers[] = {{10, 2, "Mattina", 1},
                       {11, 1, "Mare", 30},
                       {12, 2, "Pomeriggio", 1},
                       {13, 1, "Monti", 10},
                       {14, 2, "Sera", 2}};
        for (const auto& a : answers)
            f.conn.execute(
                "INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM) VALUES (?, ?, ?, ?, 1)",
                {a.id, a.poll, a.text, a.votes});
        f.poll.open("SELECT * FROM POLL ORDER BY ID");
        f.pollris.open("SELECT * FROM POLLRIS ORDER BY ID_RIS");
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='masterData' dataset='POLL' height='6'><text x='0' y='0' width='100' "
            "height='5'>"
            "[POLL.\"TIT\"] ([SUM(POLLRIS.\"VOTI\")] voti)</text></band>"
            "<band type='detailData' dataset='POLLRIS' masterField='ID' detailField='ID_POLL' "
            "height='5'>"
            "<text x='5' y='0' width='100' height='5' format='number:0,0'>[Line]. "
            "[POLLRIS.\"RIS\"]: "
            "[PERCENT(POLLRIS.\"VOTI\")] %</text></band>"
            "<band type='reportSummary' height='5'><text x='0' y='0' width='100' height='5'>"
            "[SUM(POLLRIS.\"VOTI\")] voti in tutto</text></band>"));
        // In the master band, SUM covers only that poll's answers, and PERCENT is a share of that
        // same sum.
        QCOMPARE(textsOf(r.pages[0]),
                 (QStringList{"Gita (40 voti)", "1. Mare: 75,0 %", "2. Monti: 25,0 %",
                              "Orario (4 voti)", "1. Mattina: 25,0 %", "2. Pomeriggio: 25,0 %",
                              "3. Sera: 50,0 %", "Vuoto (0 voti)", "44 voti in tutto"}));
    }

    // There are three members. Breaking before each row gives three pages, so no break happens
    // before the first row under the title. Breaking after each row gives three pages too, with no
    // blank page after the last row. A break after the title alone puts all rows on page 2.
    void pageBreaks_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("master");
        QTest::addColumn<int>("pages");
        QTest::newRow("before each row") << ""
                                         << "pageBreakBefore='true'" << 3;
        QTest::newRow("after each row, no empty page at the end") << ""
                                                                  << "pageBreakAfter='true'" << 3;
        QTest::newRow("a title page") << "pageBreakAfter='true'"
                                      << "" << 2;
    }

    void pageBreaks() {
        QFETCH(QString, title);
        QFETCH(QString, master);
        QFETCH(int, pages);
        ReportFixture& f = m_fixture;
        f.addMembers(3);
        const QByteArray bands =
            "<band type='reportTitle' height='5' " + title.toLatin1() +
            "><text x='0' y='0' width='50' height='5'>Titolo</text></band>"
            "<band type='masterData' dataset='ISC' height='5' " +
            master.toLatin1() +
            "><text x='0' y='0' width='50' height='5'>[ISC.\"COGN\"]</text></band>";
        const RenderedReport r = f.run(ReportFixture::report(bands.constData()));
        QCOMPARE(r.pageCount(), pages);
        // The last page ends with the last member, so it is never a blank page.
        QCOMPARE(namesOn(r.pages.back()).last(), QStringLiteral("COGNOME003"));
    }

    // ISC's surname field is COGN, so COGNOME is unknown. SOCI is no dataset. POLL is not a
    // POLLRIS field. Each message is matched as a substring of the error.
    void unknownDatasetsAndFieldsStopTheReport_data() {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QString>("message");
        QTest::newRow("field")
            << QByteArray(
                   "<band type='pageHeader' height='5'><text>[ISC.\"COGNOME\"]</text></band>")
            << "Il report usa il campo ISC.\"COGNOME\", che il dataset ISC non ha.";
        QTest::newRow("dataset") << QByteArray(
                                        "<band type='masterData' dataset='SOCI' height='5'/>")
                                 << "Il report usa il dataset \"SOCI\", che non esiste.";
        QTest::newRow("link field")
            << QByteArray("<band type='masterData' dataset='POLL' height='5'/>"
                          "<band type='detailData' dataset='POLLRIS' masterField='ID' "
                          "detailField='POLL' height='5'/>")
            << "POLLRIS.\"POLL\"";
    }

    // POLL and POLLRIS are opened even when empty, so the only failure left is the unknown name
    // itself.
    void unknownDatasetsAndFieldsStopTheReport() {
        QFETCH(QByteArray, bands);
        QFETCH(QString, message);
        ReportFixture& f = m_fixture;
        f.addMembers(1);
        f.poll.open("SELECT * FROM POLL");
        f.pollris.open("SELECT * FROM POLLRIS");
        // Running must throw ReportError. Returning normally fails the test.
        try {
            f.run(ReportFixture::report(bands.constData()));
            QFAIL("the report ran");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Without a master band for ISC, the title reads the dataset's current record. Record numbers
    // count from 1, so record 2 is COGNOME002. The run leaves the cursor there.
    void textsOfOtherDatasetsReadTheirCurrentRow() {
        ReportFixture& f = m_fixture;
        f.addMembers(3);
        f.isc.setRecNo(2);
        const RenderedReport r =
            f.run(ReportFixture::report("<band type='reportTitle' height='5'><text x='0' y='0' "
                                        "width='50' height='5'>[ISC.\"COGN\"]</text></band>"));
        QCOMPARE(textsOf(r.pages[0]), QStringList{"COGNOME002"});
        QCOMPARE(f.isc.recNo(), 2);
    }

private:
    // Seven schools S1..S7 in MODENA, CARPI and SASSUOLO, in ID order.
    void addSchoolsInThreeTowns() {
        // The town of each school, indexed by ID - 1. No two neighbours share a town.
        const char* const comuni[] = {"MODENA", "CARPI",  "MODENA", "SASSUOLO",
                                      "CARPI",  "MODENA", "CARPI"};
        for (int id = 1; id <= 7; ++id)
            m_fixture.conn.execute("INSERT INTO SCU (ID, NOME, COMUNE) VALUES (?, ?, ?)",
                                   {id, QString("S%1").arg(id), comuni[id - 1]});
        // Opened in ID order, so the unsorted grouping sees the towns as listed above.
        m_fixture.scu.open("SELECT * FROM SCU ORDER BY ID");
    }

    // Schools grouped by town: the town above its schools and their count below them.
    static QByteArray schoolsByTown(const QByteArray& groupBandHeight,
                                    const QByteArray& groupOptions) {
        // The header and footer share one height and one condition. The footer's COUNT(SCU) counts
        // the schools of its group only.
        return "<band type='groupHeader' height='" + groupBandHeight + "' " + groupOptions +
               " condition='[SCU.\"COMUNE\"]'><text x='0' y='0' width='50' "
               "height='5'>[SCU.\"COMUNE\"]</text></band>"
               "<band type='masterData' dataset='SCU' height='5'><text x='5' "
               "y='0' width='50' height='5'>[SCU.\"NOME\"]</text></band>"
               "<band type='groupFooter' height='" +
               groupBandHeight +
               "'><text x='0' y='0' width='50' "
               "height='5'>[COUNT(SCU)] a [SCU.\"COMUNE\"]</text></band>";
    }

    // Shared by every slot. init() empties it first.
    ReportFixture m_fixture;
};

// Creates the application object and runs each private slot, the _data ones feeding their rows.
QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
