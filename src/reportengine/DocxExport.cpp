/*
 * Turns a rendered report into a Word document package. DocumentWriter walks the pages in order,
 * and for each page merges its text rows and pictures into blocks sorted top to bottom. A run of
 * rows holding several texts becomes one fixed-layout table, a row with one text becomes an
 * indented paragraph, and a picture becomes an inline drawing; explicit page breaks separate the
 * pages. While writing, it collects the picture indexes it used. writeDocx builds the
 * relationships and media parts only from that set, so document.xml must be complete before the
 * zip package is written through a temporary file.
 */
#include "ExportSupport.h"
#include "ReportExport.h"
#include "TextRows.h"
#include "common/AppError.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <set>
#include <zip.h>

namespace ReportExport {

namespace {

// Twips are twentieths of a point, 1440 per inch, and an inch is 25.4 mm: 10 mm gives 10 × 56.69 =
// 566.9, rounded by twips() to 567.
constexpr double kTwipsPerMm = 1440 / 25.4;
// English Metric Units, 360000 per centimetre, size DrawingML pictures: a 25 mm wide picture is
// 900000.
constexpr double kEmuPerMm = 36000;

// Namespace URIs bound to the w, r, wp, a and pic prefixes in document(); each element below is
// written against one of them.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kWp =
    QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString kA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");

// Rounds to a whole twip, since the attributes that take these values are integers.
QString twips(double mm) {
    return QString::number(std::lround(mm * kTwipsPerMm));
}

// Rounds to a whole EMU with a 64-bit result, as EMU counts run into the millions: 297 mm is
// 10692000.
QString emu(double mm) {
    return QString::number(std::llround(mm * kEmuPerMm));
}

// What the document shows, in reading order: a line of texts or a picture.
struct Block {
    // Orders the blocks on the page: for a text row the row's top, for a picture its rectangle's
    // top.
    double top;
    // Empty for a picture block; more than one text makes the block part of a table in writePage.
    std::vector<const Primitive*> texts;
    // Set only for picture blocks, and writePage checks it before looking at texts.
    const Primitive* image = nullptr;
};

// Text rows are pushed before pictures and the sort is stable, so at equal tops a text row comes
// out before a picture.
std::vector<Block> blocksOf(const RenderedPage& page) {
    std::vector<Block> blocks;
    for (TextRow& row : textRows(page))
        blocks.push_back({row.top, std::move(row.texts)});
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Kind::Image)
            blocks.push_back({p.rect.top(), {}, &p});
    }
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return a.top < b.top; });
    return blocks;
}

// Builds word/document.xml into an in-memory buffer; document() is meant to run once per instance,
// as the XML stream is never reset.
class DocumentWriter {
public:
    // m_document is declared before m_xml, so the buffer already exists when the stream writer is
    // pointed at it.
    explicit DocumentWriter(const RenderedReport& report) : m_report(report), m_xml(&m_document) {}

    QByteArray document(const Progress& progress);
    // The pictures the document uses, by image index.
    const std::set<int>& images() const { return m_images; }

private:
    void writePage(const RenderedPage& page);
    void writeTable(const std::vector<const Block*>& lines);
    void writeParagraph(const Primitive& text, double indent);
    void writeImage(const Primitive& image);
    void writeRun(const Primitive& text);
    void writeSection();
    void pageBreak();

    const RenderedReport& m_report;
    QByteArray m_document;
    QXmlStreamWriter m_xml;
    // Filled by writeImage; a set, so a picture shown several times is stored and related once, in
    // index order.
    std::set<int> m_images;
    // Counter for drawing ids; each drawing gets a fresh id even when it shows a picture already
    // used.
    int m_drawings = 0;
};

// The namespaces are declared on the root element, so every later element uses the short prefixes.
QByteArray DocumentWriter::document(const Progress& progress) {
    m_xml.writeStartDocument(QStringLiteral("1.0"), true);
    m_xml.writeNamespace(kW, QStringLiteral("w"));
    m_xml.writeNamespace(kR, QStringLiteral("r"));
    m_xml.writeNamespace(kWp, QStringLiteral("wp"));
    m_xml.writeNamespace(kA, QStringLiteral("a"));
    m_xml.writeNamespace(kPic, QStringLiteral("pic"));
    m_xml.writeStartElement(kW, QStringLiteral("document"));
    m_xml.writeStartElement(kW, QStringLiteral("body"));
    for (int i = 0; i < m_report.pageCount(); ++i) {
        // Break paragraphs go only between pages, so no blank page follows the last one.
        if (i > 0)
            pageBreak();
        writePage(m_report.pages[size_t(i)]);
        // Reports progress after each page as pages done out of the total, e.g. 3 of 10.
        if (progress)
            progress(i + 1, m_report.pageCount());
    }
    // The section properties close the body and give the page size and margins for the whole
    // document.
    writeSection();
    m_xml.writeEndElement();
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
    return m_document;
}

// Blocks with several texts pile up in a pending table; a single-text or picture block flushes it
// first, so consecutive multi-text rows share one table and one column grid.
void DocumentWriter::writePage(const RenderedPage& page) {
    // Paragraph indents are measured from the left margin, where the document's text area begins.
    const double left = m_report.report->page.marginLeft;
    const std::vector<Block> blocks = blocksOf(page);
    std::vector<const Block*> table;
    const auto flush = [&] {
        if (!table.empty())
            writeTable(table);
        table.clear();
    };
    for (const Block& block : blocks) {
        if (block.texts.size() > 1) {
            table.push_back(&block);
            continue;
        }
        flush();
        if (block.image)
            writeImage(*block.image);
        else
            writeParagraph(*block.texts.front(), block.texts.front()->rect.left() - left);
    }
    // Flushes a table that runs to the end of the page, so the next page's rows start a table of
    // their own.
    flush();
}

// A run of lines with several texts: one table whose columns start at the texts' left edges.
void DocumentWriter::writeTable(const std::vector<const Block*>& lines) {
    // Keys from columnKey go into a set, so equal keys across rows share a column and the columns
    // come out sorted.
    std::set<int> keys;
    for (const Block* line : lines) {
        for (const Primitive* text : line->texts)
            keys.insert(columnKey(*text));
    }
    const std::vector<int> columns(keys.begin(), keys.end());
    const QRectF content = m_report.report->page.contentRect();
    const auto columnWidth = [&](size_t c) {
        // Keys are divided by 10 to get the millimetres that twips takes; the last column runs to
        // the content's right edge. With keys 200 and 800 and a content right of 190, the widths
        // are 60 and 110.
        const double right = c + 1 < columns.size() ? columns[c + 1] / 10.0 : content.right();
        // At least 1 mm, so a column whose key lies at or past the right edge still gets a
        // positive width.
        return std::max(1.0, right - columns[c] / 10.0);
    };
    m_xml.writeStartElement(kW, QStringLiteral("tbl"));
    m_xml.writeStartElement(kW, QStringLiteral("tblPr"));
    m_xml.writeEmptyElement(kW, QStringLiteral("tblInd"));
    // Indents the table so its first column starts where the leftmost text starts, measured from
    // the content's left edge.
    m_xml.writeAttribute(kW, QStringLiteral("w"), twips(columns.front() / 10.0 - content.left()));
    m_xml.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    m_xml.writeEmptyElement(kW, QStringLiteral("tblLayout"));
    // Fixed layout keeps the given widths instead of resizing columns to their content.
    m_xml.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("fixed"));
    m_xml.writeEndElement();
    m_xml.writeStartElement(kW, QStringLiteral("tblGrid"));
    for (size_t c = 0; c < columns.size(); ++c) {
        m_xml.writeEmptyElement(kW, QStringLiteral("gridCol"));
        m_xml.writeAttribute(kW, QStringLiteral("w"), twips(columnWidth(c)));
    }
    m_xml.writeEndElement();
    for (const Block* line : lines) {
        // Keyed by column index. A text's own key is always in columns, so lower_bound finds
        // exactly its column; texts with the same key share one cell as separate paragraphs.
        std::map<size_t, std::vector<const Primitive*>> cells;
        for (const Primitive* text : line->texts) {
            const auto at = std::lower_bound(columns.begin(), columns.end(), columnKey(*text));
            cells[size_t(at - columns.begin())].push_back(text);
        }
        m_xml.writeStartElement(kW, QStringLiteral("tr"));
        for (size_t c = 0; c < columns.size(); ++c) {
            m_xml.writeStartElement(kW, QStringLiteral("tc"));
            m_xml.writeStartElement(kW, QStringLiteral("tcPr"));
            // Each cell repeats the width of its grid column.
            m_xml.writeEmptyElement(kW, QStringLiteral("tcW"));
            m_xml.writeAttribute(kW, QStringLiteral("w"), twips(columnWidth(c)));
            m_xml.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
            m_xml.writeEndElement();
            const auto texts = cells.find(c);
            if (texts == cells.end()) {
                m_xml.writeEmptyElement(kW, QStringLiteral("p")); // a cell needs a paragraph
            } else {
                for (const Primitive* text : texts->second)
                    writeParagraph(*text, 0);
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

void DocumentWriter::writeParagraph(const Primitive& text, double indent) {
    // Indexed by the integer value of the source's align; "both" is the justified alignment.
    static const char* const aligns[] = {"left", "center", "right", "both"};
    m_xml.writeStartElement(kW, QStringLiteral("p"));
    m_xml.writeStartElement(kW, QStringLiteral("pPr"));
    m_xml.writeEmptyElement(kW, QStringLiteral("spacing"));
    // Zero spacing before and after, so stacked paragraphs add no gaps of their own.
    m_xml.writeAttribute(kW, QStringLiteral("before"), QStringLiteral("0"));
    m_xml.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    // Offsets of half a millimetre or less are dropped; cells pass 0, so their paragraphs are
    // never indented.
    if (indent > 0.5) {
        m_xml.writeEmptyElement(kW, QStringLiteral("ind"));
        m_xml.writeAttribute(kW, QStringLiteral("left"), twips(indent));
    }
    m_xml.writeEmptyElement(kW, QStringLiteral("jc"));
    m_xml.writeAttribute(kW, QStringLiteral("val"), QLatin1String(aligns[int(text.source->align)]));
    m_xml.writeEndElement();
    writeRun(text);
    m_xml.writeEndElement();
}

void DocumentWriter::writeRun(const Primitive& text) {
    const ReportObject& o = *text.source;
    m_xml.writeStartElement(kW, QStringLiteral("r"));
    m_xml.writeStartElement(kW, QStringLiteral("rPr"));
    m_xml.writeEmptyElement(kW, QStringLiteral("rFonts"));
    m_xml.writeAttribute(kW, QStringLiteral("ascii"), o.fontFamily);
    m_xml.writeAttribute(kW, QStringLiteral("hAnsi"), o.fontFamily);
    if (o.bold)
        m_xml.writeEmptyElement(kW, QStringLiteral("b"));
    if (o.italic)
        m_xml.writeEmptyElement(kW, QStringLiteral("i"));
    if (o.underline) {
        m_xml.writeEmptyElement(kW, QStringLiteral("u"));
        m_xml.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("single"));
    }
    m_xml.writeEmptyElement(kW, QStringLiteral("color"));
    // QColor::name gives "#rrggbb"; dropping the hash and uppercasing gives the form w:color
    // takes, e.g. "#1a2b3c" becomes "1A2B3C".
    m_xml.writeAttribute(kW, QStringLiteral("val"), o.color.name().mid(1).toUpper());
    m_xml.writeEmptyElement(kW, QStringLiteral("sz"));
    // w:sz counts half-points, so a 10.5 pt font is written as 21.
    m_xml.writeAttribute(kW, QStringLiteral("val"), QString::number(std::lround(o.fontSize * 2)));
    m_xml.writeEndElement();
    // Each newline becomes a w:br between text elements of the same run, so a multi-line text
    // stays one paragraph.
    const QStringList lines = text.text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            m_xml.writeEmptyElement(kW, QStringLiteral("br"));
        m_xml.writeStartElement(kW, QStringLiteral("t"));
        // Keeps leading and trailing spaces that XML readers would otherwise drop.
        m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        m_xml.writeCharacters(lines[i]);
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

void DocumentWriter::writeImage(const Primitive& image) {
    // A null image writes nothing and is not recorded, so no relationship or media file is made
    // for it.
    if (m_report.images[size_t(image.image)].isNull())
        return;
    m_images.insert(image.image);
    // Pre-increment makes the drawing ids start at 1.
    const QString id = QString::number(++m_drawings);
    // Pictures are indented from the left margin like paragraphs, with the same half-millimetre
    // threshold.
    const double indent = image.rect.left() - m_report.report->page.marginLeft;
    m_xml.writeStartElement(kW, QStringLiteral("p"));
    if (indent > 0.5) {
        m_xml.writeStartElement(kW, QStringLiteral("pPr"));
        m_xml.writeEmptyElement(kW, QStringLiteral("ind"));
        m_xml.writeAttribute(kW, QStringLiteral("left"), twips(indent));
        m_xml.writeEndElement();
    }
    m_xml.writeStartElement(kW, QStringLiteral("r"));
    m_xml.writeStartElement(kW, QStringLiteral("drawing"));
    m_xml.writeStartElement(kWp, QStringLiteral("inline"));
    m_xml.writeEmptyElement(kWp, QStringLiteral("extent"));
    // This extent and the shape's ext below carry the same size: the picture's rectangle converted
    // to EMU.
    m_xml.writeAttribute(QStringLiteral("cx"), emu(image.rect.width()));
    m_xml.writeAttribute(QStringLiteral("cy"), emu(image.rect.height()));
    m_xml.writeEmptyElement(kWp, QStringLiteral("docPr"));
    m_xml.writeAttribute(QStringLiteral("id"), id);
    m_xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Immagine ") + id);
    m_xml.writeStartElement(kA, QStringLiteral("graphic"));
    m_xml.writeStartElement(kA, QStringLiteral("graphicData"));
    m_xml.writeAttribute(QStringLiteral("uri"), kPic);
    m_xml.writeStartElement(kPic, QStringLiteral("pic"));
    m_xml.writeStartElement(kPic, QStringLiteral("nvPicPr"));
    m_xml.writeEmptyElement(kPic, QStringLiteral("cNvPr"));
    m_xml.writeAttribute(QStringLiteral("id"), id);
    m_xml.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(image.image));
    m_xml.writeEmptyElement(kPic, QStringLiteral("cNvPicPr"));
    m_xml.writeEndElement();
    m_xml.writeStartElement(kPic, QStringLiteral("blipFill"));
    m_xml.writeEmptyElement(kA, QStringLiteral("blip"));
    // Must match the Id that documentRelationships writes for the same image index, which ties
    // this blip to media/imageN.png.
    m_xml.writeAttribute(kR, QStringLiteral("embed"),
                         QStringLiteral("rIdImage%1").arg(image.image));
    m_xml.writeStartElement(kA, QStringLiteral("stretch"));
    m_xml.writeEmptyElement(kA, QStringLiteral("fillRect"));
    m_xml.writeEndElement();
    m_xml.writeEndElement();
    m_xml.writeStartElement(kPic, QStringLiteral("spPr"));
    m_xml.writeStartElement(kA, QStringLiteral("xfrm"));
    m_xml.writeEmptyElement(kA, QStringLiteral("off"));
    m_xml.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    m_xml.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    m_xml.writeEmptyElement(kA, QStringLiteral("ext"));
    m_xml.writeAttribute(QStringLiteral("cx"), emu(image.rect.width()));
    m_xml.writeAttribute(QStringLiteral("cy"), emu(image.rect.height()));
    m_xml.writeEndElement();
    m_xml.writeStartElement(kA, QStringLiteral("prstGeom"));
    m_xml.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    m_xml.writeEmptyElement(kA, QStringLiteral("avLst"));
    m_xml.writeEndElement();
    m_xml.writeEndElement();
    m_xml.writeEndElement(); // pic
    m_xml.writeEndElement(); // graphicData
    m_xml.writeEndElement(); // graphic
    m_xml.writeEndElement(); // inline
    m_xml.writeEndElement(); // drawing
    m_xml.writeEndElement(); // r
    m_xml.writeEndElement(); // p
}

// The page break is a run holding a br of type page, in a paragraph of its own.
void DocumentWriter::pageBreak() {
    m_xml.writeStartElement(kW, QStringLiteral("p"));
    m_xml.writeStartElement(kW, QStringLiteral("r"));
    m_xml.writeEmptyElement(kW, QStringLiteral("br"));
    m_xml.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("page"));
    m_xml.writeEndElement();
    m_xml.writeEndElement();
}

void DocumentWriter::writeSection() {
    const ReportPage& page = m_report.report->page;
    const QSizeF size = page.size();
    m_xml.writeStartElement(kW, QStringLiteral("sectPr"));
    m_xml.writeEmptyElement(kW, QStringLiteral("pgSz"));
    m_xml.writeAttribute(kW, QStringLiteral("w"), twips(size.width()));
    m_xml.writeAttribute(kW, QStringLiteral("h"), twips(size.height()));
    // Only landscape gets an orient attribute; w and h come from page.size() either way.
    if (page.orientation == ReportPage::Orientation::Landscape)
        m_xml.writeAttribute(kW, QStringLiteral("orient"), QStringLiteral("landscape"));
    m_xml.writeEmptyElement(kW, QStringLiteral("pgMar"));
    m_xml.writeAttribute(kW, QStringLiteral("top"), twips(page.marginTop));
    m_xml.writeAttribute(kW, QStringLiteral("right"), twips(page.marginRight));
    m_xml.writeAttribute(kW, QStringLiteral("bottom"), twips(page.marginBottom));
    m_xml.writeAttribute(kW, QStringLiteral("left"), twips(page.marginLeft));
    // Header, footer and gutter are zero, so only the four margins place the text.
    m_xml.writeAttribute(kW, QStringLiteral("header"), QStringLiteral("0"));
    m_xml.writeAttribute(kW, QStringLiteral("footer"), QStringLiteral("0"));
    m_xml.writeAttribute(kW, QStringLiteral("gutter"), QStringLiteral("0"));
    m_xml.writeEndElement();
}

// Declares the part types: rels and xml by extension, png for the media files, and an override
// marking document.xml as the main document.
QByteArray contentTypes() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "</Types>";
}

// The package-level relationship that points readers at word/document.xml as the main part.
QByteArray packageRelationships() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
           "</Relationships>";
}

// One relationship per picture index, with Id rIdImageN and a target relative to word/, matching
// the blip embeds and the files writeDocx adds: index 3 gives rIdImage3 and media/image3.png.
QByteArray documentRelationships(const std::set<int>& images) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int image : images) {
        xml += QStringLiteral("<Relationship Id=\"rIdImage%1\" Type=\"http://schemas."
                              "openxmlformats.org/officeDocument/2006/relationships/image\" "
                              "Target=\"media/image%1.png\"/>")
                   .arg(image)
                   .toUtf8();
    }
    return xml + "</Relationships>";
}

// Encodes the image to PNG in memory, for the media part named .png.
QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The parts of the package, written with libzip.
class Package {
public:
    // Creates the archive at path, or empties an existing one; if libzip cannot open it, throws
    // FileError naming the path.
    explicit Package(const QString& path) {
        int error = 0;
        m_zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!m_zip)
            throw FileError(QStringLiteral("Impossibile creare il file \"%1\".").arg(path));
    }
    // An archive that was not closed successfully is discarded, so an exception between add calls
    // leaves nothing written by this object.
    ~Package() {
        if (m_zip)
            zip_discard(m_zip);
    }

    // bytes is taken by value and moved into m_parts, which keeps it alive until zip_close reads
    // it.
    void add(const char* name, QByteArray bytes) {
        m_parts.push_back(std::move(bytes)); // libzip reads the bytes when the archive closes
        // The final 0 tells libzip not to free the buffer, because m_parts owns it.
        zip_source_t* source = zip_source_buffer(m_zip, m_parts.back().constData(),
                                                 zip_uint64_t(m_parts.back().size()), 0);
        // A source that zip_file_add rejects still belongs to the caller, so it is freed before
        // throwing.
        if (!source || zip_file_add(m_zip, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw FileError(QStringLiteral("Impossibile scrivere il documento: %1.")
                                .arg(QString::fromUtf8(zip_strerror(m_zip))));
        }
    }

    void close(const QString& path) {
        if (zip_close(m_zip) < 0) {
            throw FileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2.")
                                .arg(path, QString::fromUtf8(zip_strerror(m_zip))));
        }
        // Cleared only after a successful close, so the destructor does not discard a finished
        // archive.
        m_zip = nullptr;
    }

private:
    zip_t* m_zip = nullptr;
    // A list rather than a vector, so pushing a part never moves earlier QByteArrays whose data
    // pointers libzip already holds.
    std::list<QByteArray> m_parts;
};

} // namespace

void writeDocx(const RenderedReport& report, const QString& path, const Progress& progress) {
    DocumentWriter writer(report);
    // The document is written first because writer.images() is complete only afterwards, and the
    // relationships and media parts depend on it.
    const QByteArray document = writer.document(progress);
    // The package is built at the temporary path; path itself is passed to close only for its
    // error message.
    writeThroughTemporary(path, [&](const QString& temporary) {
        Package package(temporary);
        package.add("[Content_Types].xml", contentTypes());
        package.add("_rels/.rels", packageRelationships());
        package.add("word/document.xml", document);
        package.add("word/_rels/document.xml.rels", documentRelationships(writer.images()));
        for (int image : writer.images()) {
            package.add(QStringLiteral("word/media/image%1.png").arg(image).toUtf8().constData(),
                        pngOf(report.images[size_t(image)]));
        }
        package.close(path);
    });
}

} // namespace ReportExport
