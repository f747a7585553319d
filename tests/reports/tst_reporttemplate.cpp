// The template format: the writer round-trips what the reader reads, the reader is strict
// about values and lenient (with warnings) about unknown names; expressions and masks.
#include "SmallPng.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportExpression.h"
#include "reportengine/TemplateReader.h"
#include "reportengine/TemplateWriter.h"
#include "reportengine/ValueFormat.h"

#include <QDate>
#include <QTest>

namespace {

// Every band kind and object kind, every attribute away from its default.
ReportTemplate everything() {
    ReportTemplate t;
    // Contains <, &, > and double quotes, so the writer must escape them for the round trip to
    // succeed.
    t.name = QStringLiteral("Elenco <soci> & \"scuole\"");
    t.page.paper = QStringLiteral("Custom");
    t.page.customSize = {100.5, 150.25};
    t.page.orientation = ReportPage::Orientation::Landscape;
    t.page.marginLeft = 5;
    t.page.marginTop = 7.5;
    t.page.marginRight = 0;
    t.page.marginBottom = 12;
    // Listed in printing order, with two group headers and two group footers to cover nested
    // groups.
    const BandKind kinds[] = {
        BandKind::ReportTitle,  BandKind::PageHeader,  BandKind::ColumnHeader,
        BandKind::GroupHeader,  BandKind::GroupHeader, BandKind::MasterData,
        BandKind::DetailData,   BandKind::GroupFooter, BandKind::GroupFooter,
        BandKind::ColumnFooter, BandKind::PageFooter,  BandKind::ReportSummary};
    for (BandKind kind : kinds) {
        ReportBand b;
        b.kind = kind;
        b.height = 6.25;
        b.canShrink = true;
        t.bands.push_back(b);
    }
    // Index 3 is the outer of the two group headers, given here every boolean flag a group header
    // can carry.
    ReportBand& outer = t.bands[3];
    outer.condition = QStringLiteral("[SCU.\"COMUNE\"]");
    outer.sortRows = outer.repeatOnEveryPage = outer.keepTogether = outer.pageBreakBefore = true;
    // The inner group condition mixes a field with the COUNT aggregate, to check that expressions
    // survive writing.
    t.bands[4].condition = QStringLiteral("[SCU.\"TIPO\"] - [COUNT(SCU)]");
    // Index 1 is the page header.
    t.bands[1].printOnFirstPage = false;
    ReportBand& master = t.bands[5];
    master.dataset = QStringLiteral("POLL");
    master.columns = 3;
    master.columnGap = 2.5;
    master.pageBreakAfter = true;
    ReportBand& detail = t.bands[6];
    detail.dataset = QStringLiteral("POLLRIS");
    // Links the detail band to its master: ID on the master row and ID_POLL on the detail rows.
    detail.masterField = QStringLiteral("ID");
    detail.detailField = QStringLiteral("ID_POLL");

    // The text carries a negative y, markup characters, CR LF, non-Latin-1 characters, a "[["
    // literal escape (read back as "[") and a field reference.
    ReportObject text = ReportObject::makeText(
        {1.5, -2, 40, 5}, QStringLiteral("A <b> & \"c\"\r\nè € [[x] [POLL.\"TIT\"]"));
    text.name = QStringLiteral("Titolo");
    text.fontFamily = QStringLiteral("DejaVu Serif");
    text.fontSize = 12.5;
    text.bold = text.italic = text.underline = true;
    text.color = QColor(QStringLiteral("#102030"));
    text.align = HAlign::Justify;
    text.valign = VAlign::Bottom;
    text.wordWrap = false;
    text.canGrow = text.canShrink = true;
    text.format = QStringLiteral("number:€ #.##0,00");
    // The frame is given as side letters; "lb" draws only two of the sides.
    text.frame = QStringLiteral("lb");
    text.frameWidth = 0.5;
    text.frameColor = QColor(QStringLiteral("#FF0000"));
    text.fill = QColor(QStringLiteral("#EEEEEE"));
    master.objects.push_back(text);
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    // A negative height is kept as written so a line can slope upward.
    line.geometry = QRectF(0, 5, 30, -4);
    line.frameWidth = 1;
    line.frameColor = Qt::blue;
    master.objects.push_back(line);
    ReportObject rect;
    rect.kind = ReportObject::Kind::Rectangle;
    rect.geometry = QRectF(2, 2, 10, 3);
    // An empty frame string draws no border, so this rectangle is fill only.
    rect.frame = QString(); // fill only
    rect.fill = Qt::green;
    master.objects.push_back(rect);
    ReportObject image;
    image.kind = ReportObject::Kind::Image;
    image.geometry = QRectF(0, 0, 20, 10);
    image.keepAspect = false;
    image.imageData = smallPng(4, 3, Qt::red);
    t.bands[0].objects.push_back(image);
    return t;
}

QByteArray report(const QByteArray& inside,
                  const QByteArray& attributes = "version=\"1\" units=\"mm\"") {
    return "<?xml version=\"1.0\"?>\n<report " + attributes + ">\n" + inside + "\n</report>\n";
}

} // namespace

class TestReportTemplate : public QObject {
    Q_OBJECT
private slots:
    // Checks band by band first so a failure names the band. The last comparison also requires
    // that writing what was read gives byte-identical output.
    void writerRoundTripsEveryAttribute() {
        const ReportTemplate t = everything();
        QStringList warnings;
        const QByteArray written = TemplateWriter::write(t);
        const ReportTemplate back = TemplateReader::read(written, &warnings);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(back.bands.size(), t.bands.size());
        for (size_t i = 0; i < t.bands.size(); ++i)
            QVERIFY2(back.bands[i] == t.bands[i], qPrintable(QString("band %1").arg(i)));
        QVERIFY(back == t);
        QCOMPARE(TemplateWriter::write(back), written);
    }

    // Attributes at their defaults are not written at all, and reading the output of a blank
    // template gives the blank template back.
    void defaultsAreLeftOutAndReadBack() {
        const ReportTemplate blank = ReportTemplate::blank();
        const QByteArray written = TemplateWriter::write(blank);
        QVERIFY(!written.contains("marginLeft"));
        QVERIFY(!written.contains("fontSize"));
        QVERIFY(TemplateReader::read(written) == blank);
    }

    // The bands are given out of order. The reader sorts them into printing order, keeps the two
    // groupFooters in document order (heights 1 then 2), and upper-cases the dataset "isc" to ISC.
    void bandsAreKeptInPrintingOrder() {
        const ReportTemplate t = TemplateReader::read(report(
            "<band type=\"pageFooter\" height=\"5\"/>"
            "<band type=\"masterData\" dataset=\"isc\" height=\"5\"/>"
            "<band type=\"groupFooter\" height=\"1\"/><band type=\"groupFooter\" height=\"2\"/>"
            "<band type=\"groupHeader\" condition=\"[ISC.&quot;COMUNE&quot;]\" height=\"3\"/>"
            "<band type=\"reportTitle\" height=\"5\"/>"));
        QStringList order;
        for (const ReportBand& b : t.bands)
            order << bandKindName(b.kind) + QString::number(b.height);
        QCOMPARE(order.join(' '), QStringLiteral("reportTitle5 groupHeader3 masterData5 "
                                                 "groupFooter1 groupFooter2 pageFooter5"));
        QCOMPARE(t.bands[2].dataset, QStringLiteral("ISC"));
    }

    // Six warnings arise: <extra> with its band skipped, colour, blink, the <i> child whose text
    // is dropped (leaving "AC"), <circle>, and the second pageHeader, of which only the first
    // (height 5) is kept.
    void unknownNamesAreReportedAndIgnored() {
        QStringList warnings;
        const ReportTemplate t = TemplateReader::read(
            report("<extra><band type=\"masterData\" dataset=\"ISC\" height=\"9\"/></extra>\n"
                   "<band type=\"pageHeader\" height=\"5\" colour=\"red\">\n"
                   "  <text x=\"1\" y=\"1\" width=\"5\" height=\"5\" "
                   "blink=\"true\">A<i>B</i>C</text>\n"
                   "  <circle r=\"3\"/>\n"
                   "</band>\n"
                   "<band type=\"pageHeader\" height=\"7\"/>"),
            &warnings);
        QCOMPARE(t.bands.size(), size_t(1));
        QCOMPARE(t.bands[0].height, 5.0);
        QCOMPARE(t.bands[0].objects.size(), size_t(1));
        QCOMPARE(t.bands[0].objects[0].text, QStringLiteral("AC"));
        QCOMPARE(warnings.size(), 6);
        QVERIFY(warnings.join('\n').contains("elemento sconosciuto <extra> alla riga 3"));
        QVERIFY(warnings.join('\n').contains("attributo sconosciuto colour alla riga 4"));
        QVERIFY(warnings.join('\n').contains("seconda banda pageHeader"));
    }

    // Each row gives an input and a substring the refusal message must contain.
    void badTemplatesAreRefused_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("not xml") << QByteArray("plain text") << "alla riga 1";
        QTest::newRow("empty") << QByteArray() << "Modello di report non valido";
        QTest::newRow("other root") << QByteArray("<rapporto/>") << "deve essere <report>";
        // A DOCTYPE is refused outright, even though the entity is declared in it.
        QTest::newRow("dtd with entities")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE report [<!ENTITY a \"aaaa\">]>\n"
                          "<report version=\"1\" units=\"mm\">&a;</report>")
            << "DOCTYPE";
        QTest::newRow("undeclared entity") << report("<band type=\"pageHeader\" height=\"5\">"
                                                     "<text>&x;</text></band>")
                                           << "alla riga 3";
        QTest::newRow("later version")
            << report("", "version=\"2\" units=\"mm\"") << "versione 2 del modello non supportata";
        QTest::newRow("no version") << report("", "units=\"mm\"") << "manca l'attributo version";
        QTest::newRow("inches") << report("", "version=\"1\" units=\"in\"") << "units=\"in\"";
        QTest::newRow("trailing element") << report("") + "<report/>"
                                          << "alla riga 5";
        QTest::newRow("band type") << report("<band type=\"footer\" height=\"5\"/>")
                                   << "tipo di banda sconosciuto \"footer\"";
        QTest::newRow("no height")
            << report("<band type=\"pageHeader\"/>") << "manca l'attributo height";
        QTest::newRow("negative height") << report("<band type=\"pageHeader\" height=\"-1\"/>")
                                         << "height=\"-1\" non è un numero fra 0 e 2000";
        QTest::newRow("nan") << report("<band type=\"pageHeader\" height=\"nan\"/>")
                             << "height=\"nan\"";
        QTest::newRow("no dataset")
            << report("<band type=\"masterData\" height=\"5\"/>") << "manca l'attributo dataset";
        QTest::newRow("columns") << report("<band type=\"masterData\" dataset=\"ISC\" height=\"5\" "
                                           "columns=\"2.5\"/>")
                                 << "columns deve essere un numero intero";
        // 106 is outside the 0 to 105 range that the repair test shows for marginLeft.
        QTest::newRow("margin over half the paper")
            << report("<page marginLeft=\"106\"/>") << "marginLeft=\"106\"";
        QTest::newRow("colour") << report("<band type=\"pageHeader\" height=\"5\"><text "
                                          "color=\"red\"/></band>")
                                << "color=\"red\" non è un colore #RRGGBB";
        QTest::newRow("flag")
            << report("<band type=\"pageHeader\" height=\"5\"><text bold=\"yes\"/></band>")
            << "bold=\"yes\" non è fra i valori ammessi (true, false)";
        QTest::newRow("expression")
            << report("<band type=\"pageHeader\" height=\"5\"><text>[ISC.COGN]</text></band>")
            << "Espressione non valida [ISC.COGN]";
        // An aggregate is refused inside a group condition, although COUNT is accepted in
        // everything().
        QTest::newRow("group condition")
            << report("<band type=\"groupHeader\" height=\"5\" condition=\"[SUM(X)]\"/>") << "SUM";
        QTest::newRow("mask") << report("<band type=\"pageHeader\" height=\"5\"><text "
                                        "format=\"money\"/></band>")
                              << "formato \"money\" non valido";
        QTest::newRow("frame sides") << report("<band type=\"pageHeader\" height=\"5\"><rect "
                                               "frame=\"x\"/></band>")
                                     << "frame=\"x\"";
        QTest::newRow("image not base64")
            << report("<band type=\"pageHeader\" height=\"5\"><image>@@@</image></band>")
            << "base64";
        QTest::newRow("image not a picture")
            << report("<band type=\"pageHeader\" height=\"5\"><image>" +
                      QByteArray("GIF89a....").toBase64() + "</image></band>")
            << "PNG o JPEG";
    }

    // The read must throw ReportError; returning any template fails the row.
    void badTemplatesAreRefused() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        try {
            TemplateReader::read(xml);
            QFAIL("the template was accepted");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void requiredValuesAreWrittenEvenEmptyAndRefused_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("group condition") << int(BandKind::GroupHeader) << "condition";
        QTest::newRow("master dataset") << int(BandKind::MasterData) << "dataset";
        QTest::newRow("detail link") << int(BandKind::DetailData) << "masterField";
    }

    // Clears the attribute on every band of that kind, and only masterField for a detail band.
    // Unlike defaults, a required attribute is still written, as attr="", and the reader then
    // refuses it as empty.
    void requiredValuesAreWrittenEvenEmptyAndRefused() {
        QFETCH(int, kind);
        QFETCH(QString, attribute);
        ReportTemplate t = everything();
        for (ReportBand& band : t.bands) {
            if (band.kind != BandKind(kind))
                continue;
            if (attribute == "condition")
                band.condition.clear();
            else if (attribute == "dataset")
                band.dataset.clear();
            else
                band.masterField.clear();
        }
        const QByteArray written = TemplateWriter::write(t);
        QVERIFY(written.contains(" " + attribute.toLatin1() + "=\"\""));
        try {
            TemplateReader::read(written);
            QFAIL("the template was accepted");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains("l'attributo " + attribute + " è vuoto"),
                     qPrintable(e.message()));
        }
    }

    void aTemplateWithBadValuesIsReadForRepair() {
        const QByteArray xml = report("<page marginLeft=\"500\"/>\n"
                                      "<band type=\"groupHeader\" height=\"5\" condition=\"\"/>\n"
                                      "<band type=\"masterData\" dataset=\"ISC\" height=\"x\">"
                                      "<text color=\"red\">[ISC.COGN]</text></band>\n"
                                      "<band type=\"pianoTerra\" height=\"5\"/>");
        QVERIFY_THROWS_EXCEPTION(ReportError, TemplateReader::read(xml));
        QStringList problems;
        const ReportTemplate t = TemplateReader::readForRepair(xml, &problems);
        QCOMPARE(problems, (QStringList{
                               "riga 3: marginLeft=\"500\" non è un numero fra 0 e 105",
                               "riga 4: l'attributo condition è vuoto",
                               "riga 5: height=\"x\" non è un numero fra 0 e 2000",
                               "riga 5: color=\"red\" non è un colore #RRGGBB",
                               "riga 5: Espressione non valida [ISC.COGN]: non è un campo, una "
                               "variabile o una funzione.",
                               "riga 6: tipo di banda sconosciuto \"pianoTerra\"",
                           }));
        // Bad values read as their defaults, texts as written.
        QCOMPARE(t.page.marginLeft, 10.0);
        QCOMPARE(t.bands.size(), size_t(2));
        QCOMPARE(t.bands[1].height, 5.0);
        QCOMPARE(t.bands[1].objects[0].color, QColor(Qt::black));
        QCOMPARE(t.bands[1].objects[0].text, QStringLiteral("[ISC.COGN]"));
        // What cannot be read at all is not repaired.
        QVERIFY_THROWS_EXCEPTION(ReportError, TemplateReader::readForRepair("testo", &problems));
    }

    void missingFileIsAnError() {
        QVERIFY_THROWS_EXCEPTION(ReportError, TemplateReader::load("/nessuna/cartella/r.zrep"));
    }

    // Tokens: L literal, F field, P T D H N for Page, TotalPages, Date, Time and Line. An
    // aggregate becomes A<function>(dataset.field,range). By these rows, SUM through PERCENT are 0
    // to 5, and no range is 0, report 1, group 2 and page 3.
    void expressions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed");
        QTest::newRow("literal") << "Elenco [[soci]"
                                 << "L(Elenco [soci])";
        // Dataset names are upper-cased and spaces around the dot are dropped, but field names
        // keep their case ("nome").
        QTest::newRow("field") << "[ISC.\"COGN\"] [isc . \"nome\"]"
                               << "F(ISC.COGN) L( ) F(ISC.nome)";
        QTest::newRow("field with bracket") << "[ISC.\"A]B\"]"
                                            << "F(ISC.A]B)";
        // Variable names match in any case and ignore surrounding spaces.
        QTest::newRow("variables") << "[Page]/[ totalpages ] [Date] [TIME] [Line]"
                                   << "P L(/) T L( ) D L( ) H L( ) N";
        QTest::newRow("aggregates")
            << "[SUM(ISC.\"ID\")][count(isc)][Avg(ISC.\"ID\", page)][MIN(ISC.\"NDATA\",report)]"
               "[MAX(ISC.\"ID\", Group)][PERCENT(POLLRIS.\"VOTI\")]"
            << "A0(ISC.ID,0) A1(ISC.,0) A2(ISC.ID,3) A3(ISC.NDATA,1) A4(ISC.ID,2) "
               "A5(POLLRIS.VOTI,0)";
    }

    void expressions() {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        QStringList out;
        // Maps each parsed segment to one token. Joining with spaces lets a whole row be compared
        // as a single string.
        for (const TextSegment& s : parseReportText(text)) {
            switch (s.kind) {
            case TextSegment::Kind::Literal:
                out << "L(" + s.literal + ")";
                break;
            case TextSegment::Kind::Field:
                out << "F(" + s.dataset + "." + s.field + ")";
                break;
            case TextSegment::Kind::Page:
                out << "P";
                break;
            case TextSegment::Kind::TotalPages:
                out << "T";
                break;
            case TextSegment::Kind::Date:
                out << "D";
                break;
            case TextSegment::Kind::Time:
                out << "H";
                break;
            case TextSegment::Kind::Line:
                out << "N";
                break;
            case TextSegment::Kind::Aggregate:
                // A row count such as count(isc) has an empty field, giving "ISC.".
                out << QString("A%1(%2.%3,%4)")
                           .arg(int(s.function))
                           .arg(s.dataset, s.field)
                           .arg(int(s.range));
                break;
            }
        }
        QCOMPARE(out.join(' '), parsed);
    }

    void badExpressions_data() {
        QTest::addColumn<QString>("text");
        // Each text must make parseReportText throw, from an unclosed bracket to an empty [] and a
        // SUM over rows.
        QTest::newRow("unclosed") << "Totale [SUM(ISC.\"ID\")";
        QTest::newRow("unquoted field") << "[ISC.COGN]";
        QTest::newRow("no dataset") << "[\"COGN\"]";
        QTest::newRow("unknown function") << "[MEDIAN(ISC.\"ID\")]";
        QTest::newRow("sum of rows") << "[SUM(ISC)]";
        QTest::newRow("unknown range") << "[SUM(ISC.\"ID\", year)]";
        QTest::newRow("empty") << "[]";
    }

    void badExpressions() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(ReportError, parseReportText(text));
    }

    // Masks start with date: or number:. An empty mask uses the defaults: dd/MM/yyyy for dates and
    // a decimal comma for numbers.
    void formatMasks_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const QDate day(2025, 3, 3);
        QTest::newRow("date default") << "" << QVariant(day) << "03/03/2025";
        QTest::newRow("date-time default")
            << "" << QVariant(QDateTime(day, QTime(9, 5))) << "03/03/2025 09:05";
        // Day and month names come out in Italian.
        QTest::newRow("long italian date")
            << "date:dddd d MMMM yyyy" << QVariant(day) << "lunedì 3 marzo 2025";
        QTest::newRow("date mask on a date-time")
            << "date:dd/MM/yy" << QVariant(QDateTime(day, QTime(1, 2))) << "03/03/25";
        QTest::newRow("integer default") << "" << QVariant(1234) << "1234";
        QTest::newRow("double default") << "" << QVariant(12.5) << "12,5";
        QTest::newRow("grouping and decimals")
            << "number:#.##0,00" << QVariant(1234.5) << "1.234,50";
        QTest::newRow("money") << "number:€ #.##0,00" << QVariant(qint64(1234567))
                               << "€ 1.234.567,00";
        // 12.25 is exact in binary, so "12,3" shows that halves round away from zero, as does 2.5
        // giving 3 in the next row.
        QTest::newRow("percent") << "number:0,0 %" << QVariant(12.25) << "12,3 %";
        QTest::newRow("halves away from zero") << "number:0" << QVariant(2.5) << "3";
        QTest::newRow("no grouping") << "number:0,00" << QVariant(1234.5) << "1234,50";
        // A number mask leaves a text value as it is, and a null value gives an empty string.
        QTest::newRow("text untouched") << "number:0,00" << QVariant("ROSSI") << "ROSSI";
        QTest::newRow("null") << "date:dd/MM/yyyy" << QVariant() << "";
    }

    void formatMasks() {
        QFETCH(QString, mask);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(ValueFormat(mask).format(value), text);
    }

    // Each mask must fail isValidMask: an empty pattern after the prefix, a pattern with letters,
    // no prefix at all, and "#,##".
    void badMasks() {
        for (const char* mask : {"date:", "number:", "number:abc", "euro", "number:#,##"})
            QVERIFY2(!ValueFormat::isValidMask(QString::fromUtf8(mask)), mask);
    }
};

QTEST_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
