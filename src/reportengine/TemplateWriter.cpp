/*
 * Turns a ReportTemplate into XML: write runs a Writer over a byte array, which emits the report
 * element with version, units and name, then one page element and one band element per band, each
 * band holding one element per object. Geometry, band type and band height are always written.
 * Most other attributes are left out when they equal the value of a default-constructed
 * ReportPage, ReportBand or ReportObject, or a fixed literal default. save passes the finished
 * bytes to writeFileAtomically.
 */
#include "TemplateWriter.h"

#include "common/TextFile.h"

#include <QLocale>
#include <QXmlStreamWriter>

namespace {

// The shortest text that reads back as the same double, with a dot as separator because
// QString::number ignores the locale: 25.0 gives "25" and 0.1 gives "0.1".
QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The name is picked by the enum's integer value, so entry i belongs to the enumerator whose value
// is i; valignName works the same way for VAlign.
const char* alignName(HAlign align) {
    static const char* const names[] = {"left", "center", "right", "justify"};
    return names[int(align)];
}

const char* valignName(VAlign align) {
    static const char* const names[] = {"top", "center", "bottom"};
    return names[int(align)];
}

// Characters as they are, but a carriage return as a reference: a reader turns a bare one
// into a line feed.
void writeText(QXmlStreamWriter& xml, const QString& text) {
    // "a\rb" splits into "a" and "b" and is written as a, the reference, b. A text with no
    // carriage return is one piece, written unchanged. An empty text writes empty characters.
    const QStringList pieces = text.split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(pieces[i]);
    }
}

// Appends to the caller's byte array through m_xml, so that array must outlive the Writer. write
// produces a whole document, so each Writer is used for one report.
class Writer {
public:
    explicit Writer(QByteArray& out) : m_xml(&out) { m_xml.setAutoFormatting(true); }

    void write(const ReportTemplate& report);

private:
    void put(const char* name, const QString& value) {
        m_xml.writeAttribute(QLatin1String(name), value);
    }
    // The comparison is exact: a value that differs from its default only in its last bits is
    // still written.
    void putNumber(const char* name, double value, double byDefault) {
        if (value != byDefault)
            put(name, number(value));
    }
    void putFlag(const char* name, bool value, bool byDefault) {
        if (value != byDefault)
            put(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void putText(const char* name, const QString& value, const QString& byDefault = {}) {
        if (value != byDefault)
            put(name, value);
    }
    void putColor(const char* name, const QColor& value, const QColor& byDefault) {
        // An invalid colour is never written, even when the default is valid, so the reader falls
        // back to its own default.
        if (value != byDefault && value.isValid())
            put(name, value.name());
    }
    void writePage(const ReportPage& page);
    void writeBand(const ReportBand& band);
    void writeObject(const ReportObject& object);
    void writeTextStyle(const ReportObject& o);

    QXmlStreamWriter m_xml;
};

void Writer::write(const ReportTemplate& report) {
    m_xml.writeStartDocument();
    m_xml.writeStartElement(QStringLiteral("report"));
    // The reader rejects a version later than its own, so this always stamps the current one.
    put("version", QString::number(ReportTemplate::kVersion));
    put("units", QStringLiteral("mm"));
    putText("name", report.name);
    writePage(report.page);
    for (const ReportBand& band : report.bands)
        writeBand(band);
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
}

void Writer::writePage(const ReportPage& page) {
    const ReportPage defaults;
    m_xml.writeStartElement(QStringLiteral("page"));
    putText("paper", page.paper, defaults.paper);
    // The custom size is written only for the paper named "Custom", and then always, so the reader
    // finds both dimensions.
    if (page.paper == QLatin1String("Custom")) {
        put("width", number(page.customSize.width()));
        put("height", number(page.customSize.height()));
    }
    if (page.orientation == ReportPage::Orientation::Landscape)
        put("orientation", QStringLiteral("landscape"));
    putNumber("marginLeft", page.marginLeft, defaults.marginLeft);
    putNumber("marginTop", page.marginTop, defaults.marginTop);
    putNumber("marginRight", page.marginRight, defaults.marginRight);
    putNumber("marginBottom", page.marginBottom, defaults.marginBottom);
    m_xml.writeEndElement();
}

void Writer::writeBand(const ReportBand& band) {
    const ReportBand defaults;
    m_xml.writeStartElement(QStringLiteral("band"));
    put("type", bandKindName(band.kind));
    put("height", number(band.height));
    // What the reader requires of a band is written even when empty: the reader then names
    // the empty value instead of a missing attribute.
    const bool data = band.kind == BandKind::MasterData || band.kind == BandKind::DetailData;
    if (data)
        put("dataset", band.dataset);
    if (band.kind == BandKind::DetailData) {
        put("masterField", band.masterField);
        put("detailField", band.detailField);
    }
    if (band.kind == BandKind::GroupHeader)
        put("condition", band.condition);
    // These flags are compared with literal defaults rather than a default ReportBand's fields;
    // printOnFirstPage is the one whose default is true.
    putFlag("sortRows", band.sortRows, false);
    putFlag("repeatOnEveryPage", band.repeatOnEveryPage, false);
    putFlag("keepTogether", band.keepTogether, false);
    putFlag("pageBreakBefore", band.pageBreakBefore, false);
    putFlag("pageBreakAfter", band.pageBreakAfter, false);
    putFlag("printOnFirstPage", band.printOnFirstPage, true);
    putFlag("canShrink", band.canShrink, false);
    putNumber("columns", band.columns, defaults.columns);
    putNumber("columnGap", band.columnGap, defaults.columnGap);
    for (const ReportObject& object : band.objects)
        writeObject(object);
    m_xml.writeEndElement();
}

void Writer::writeObject(const ReportObject& o) {
    // Indexed by the kind's integer value, so entry i must name the element for the kind whose
    // value is i.
    static const char* const elements[] = {"text", "line", "rect", "image"};
    const ReportObject defaults;
    m_xml.writeStartElement(QLatin1String(elements[int(o.kind)]));
    putText("name", o.name);
    // Written even when zero, so every object element carries its full geometry.
    put("x", number(o.geometry.x()));
    put("y", number(o.geometry.y()));
    put("width", number(o.geometry.width()));
    put("height", number(o.geometry.height()));
    switch (o.kind) {
    case ReportObject::Kind::Text:
        writeTextStyle(o);
        // The text goes last because QXmlStreamWriter accepts attributes only before an element's
        // content.
        writeText(m_xml, o.text);
        break;
    case ReportObject::Kind::Line:
        // A line stores its width and colour in the frame fields but writes them as lineWidth and
        // color.
        putNumber("lineWidth", o.frameWidth, defaults.frameWidth);
        putColor("color", o.frameColor, defaults.frameColor);
        break;
    case ReportObject::Kind::Rectangle:
        // For a rectangle the frame is omitted when it is "ltrb"; for a text object
        // (writeTextStyle) it is omitted when it is empty.
        putText("frame", o.frame, QStringLiteral("ltrb"));
        putNumber("frameWidth", o.frameWidth, defaults.frameWidth);
        putColor("frameColor", o.frameColor, defaults.frameColor);
        putColor("fill", o.fill, QColor());
        break;
    case ReportObject::Kind::Image:
        putFlag("keepAspect", o.keepAspect, true);
        // The image bytes become base64 character data; empty imageData gives an element with no
        // content.
        m_xml.writeCharacters(QString::fromLatin1(o.imageData.toBase64()));
        break;
    }
    m_xml.writeEndElement();
}

void Writer::writeTextStyle(const ReportObject& o) {
    const ReportObject defaults;
    putText("font", o.fontFamily, defaults.fontFamily);
    putNumber("size", o.fontSize, defaults.fontSize);
    putFlag("bold", o.bold, false);
    putFlag("italic", o.italic, false);
    putFlag("underline", o.underline, false);
    putColor("color", o.color, defaults.color);
    // Alignment is checked against Left and Top directly, not against a default ReportObject.
    if (o.align != HAlign::Left)
        put("align", QLatin1String(alignName(o.align)));
    if (o.valign != VAlign::Top)
        put("valign", QLatin1String(valignName(o.valign)));
    putFlag("wordWrap", o.wordWrap, true);
    putFlag("canGrow", o.canGrow, false);
    putFlag("canShrink", o.canShrink, false);
    putText("format", o.format);
    putText("frame", o.frame);
    putNumber("frameWidth", o.frameWidth, defaults.frameWidth);
    putColor("frameColor", o.frameColor, defaults.frameColor);
    putColor("fill", o.fill, QColor());
}

} // namespace

namespace TemplateWriter {

QByteArray write(const ReportTemplate& report) {
    QByteArray out;
    // The Writer is a temporary: once write returns, the document is complete in out.
    Writer(out).write(report);
    return out;
}

void save(const ReportTemplate& report, const QString& path) {
    // Nothing is caught here, so a failure of writeFileAtomically reaches the caller.
    writeFileAtomically(path, write(report));
}

} // namespace TemplateWriter
