/*
 * Reads report template XML into a ReportTemplate with QXmlStreamReader. The XML must have a
 * DOCTYPE-free <report> root with version and units="mm", and holds <page> and <band> elements,
 * each band holding its objects. Each element's attributes pass through Attributes, which parses
 * and range-checks values and records the names asked for, so any attribute left over becomes a
 * warning. Bad values go through problem(): read() throws on them, while readForRepair() lists
 * them and keeps defaults. Structural errors always throw through fail(). Unknown elements are
 * skipped with a warning, and bands are sorted into printing order after reading.
 */
#include "TemplateReader.h"

#include "ReportError.h"
#include "ReportExpression.h"
#include "ValueFormat.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace {

// Upper bound in millimetres for paper sizes, band heights, column gaps and object coordinates;
// object positions may be as far negative.
constexpr double kMaxLength = 2000;
// Cap on an image's bytes after base64 decoding.
constexpr qsizetype kMaxImageBytes = 8 * 1024 * 1024;

class Reader {
public:
    // problems: null to refuse a template with a bad value; otherwise where bad values are
    // listed, read as their defaults (or as written, for texts), for the designer to repair.
    Reader(const QByteArray& xml, QStringList* warnings, QStringList* problems)
        : m_xml(xml), m_warnings(warnings), m_problems(problems) {}

    ReportTemplate read();

private:
    // The attributes of the current element; those never asked for are reported.
    class Attributes {
    public:
        // Copies the attributes of the current token, so it must be built while the reader is on
        // the element's start tag, before any child is read.
        explicit Attributes(Reader& reader)
            : m_reader(reader), m_attributes(reader.m_xml.attributes()) {}
        ~Attributes() = default;
        Attributes(const Attributes&) = delete;

        bool has(const char* name) const { return m_attributes.hasAttribute(QLatin1String(name)); }
        QString text(const char* name, const QString& absent = {});
        QString required(const char* name);
        double number(const char* name, double absent, double min, double max);
        int integer(const char* name, int absent, int min, int max);
        bool flag(const char* name, bool absent);
        QColor color(const char* name, const QColor& absent);
        template <typename T>
        T choice(const char* name, T absent,
                 std::initializer_list<std::pair<const char*, T>> values);
        // Reports the attributes no one asked for.
        void finish();

    private:
        Reader& m_reader;
        QXmlStreamAttributes m_attributes;
        // Names asked for, absent ones included, so finish() does not report them.
        QSet<QString> m_used;
    };

    // A template that cannot be read at all.
    [[noreturn]] void fail(const QString& why) const;
    // A bad value: refused, or listed when repairing.
    void problem(const QString& why);
    void warnUnknown();
    void readPage(ReportPage& page);
    void readBand(ReportTemplate& report);
    void readObject(ReportBand& band, ReportObject::Kind kind);
    void readStyle(Attributes& a, ReportObject& o);
    QString readContent();
    void checkText(const QString& text);
    QByteArray decodeImage(const QString& base64);

    QXmlStreamReader m_xml;
    QStringList* m_warnings;
    QStringList* m_problems;
};

QString Reader::Attributes::text(const char* name, const QString& absent) {
    m_used.insert(QLatin1String(name));
    return has(name) ? m_attributes.value(QLatin1String(name)).toString() : absent;
}

// After reporting a missing or blank value, this still returns the text (empty when absent), so
// repair mode can go on. In refusing mode problem() has already thrown.
QString Reader::Attributes::required(const char* name) {
    if (!has(name))
        m_reader.problem(QStringLiteral("manca l'attributo %1").arg(QLatin1String(name)));
    else if (text(name).trimmed().isEmpty())
        m_reader.problem(QStringLiteral("l'attributo %1 è vuoto").arg(QLatin1String(name)));
    return text(name);
}

// An absent attribute returns its default with no range check. A present one must parse, be finite
// and lie in [min, max]; for example, size="300" against a maximum of 200 is a problem and yields
// the default 10.
double Reader::Attributes::number(const char* name, double absent, double min, double max) {
    if (!has(name)) {
        m_used.insert(QLatin1String(name));
        return absent;
    }
    bool ok = false;
    const double value = text(name).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < min || value > max) {
        m_reader.problem(QStringLiteral("%1=\"%2\" non è un numero fra %3 e %4")
                             .arg(QLatin1String(name), text(name))
                             .arg(min)
                             .arg(max));
        return absent;
    }
    return value;
}

int Reader::Attributes::integer(const char* name, int absent, int min, int max) {
    // Range and absence are handled by number(), and only the fraction is checked here. For
    // example, columns="2.5" is a problem and gives 1.
    const double value = number(name, absent, min, max);
    if (value != std::floor(value)) {
        m_reader.problem(
            QStringLiteral("%1 deve essere un numero intero").arg(QLatin1String(name)));
        return absent;
    }
    return int(value);
}

bool Reader::Attributes::flag(const char* name, bool absent) {
    // Only the exact lowercase words count, so "True" or "1" is a problem.
    return choice<bool>(name, absent, {{"true", true}, {"false", false}});
}

QColor Reader::Attributes::color(const char* name, const QColor& absent) {
    if (!has(name)) {
        m_used.insert(QLatin1String(name));
        return absent;
    }
    const QString value = text(name);
    // Only six hex digits are accepted: colour names, #RGB and alpha forms are refused.
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!rgb.match(value).hasMatch()) {
        m_reader.problem(
            QStringLiteral("%1=\"%2\" non è un colore #RRGGBB").arg(QLatin1String(name), value));
        return absent;
    }
    return QColor(value);
}

template <typename T>
T Reader::Attributes::choice(const char* name, T absent,
                             std::initializer_list<std::pair<const char*, T>> values) {
    if (!has(name)) {
        m_used.insert(QLatin1String(name));
        return absent;
    }
    const QString value = text(name);
    QStringList allowed;
    // Matching is exact and case-sensitive. The words are collected only so the problem message
    // can list what is allowed.
    for (const auto& [word, result] : values) {
        if (value == QLatin1String(word))
            return result;
        allowed << QLatin1String(word);
    }
    m_reader.problem(QStringLiteral("%1=\"%2\" non è fra i valori ammessi (%3)")
                         .arg(QLatin1String(name), value, allowed.join(QStringLiteral(", "))));
    return absent;
}

void Reader::Attributes::finish() {
    for (const QXmlStreamAttribute& a : m_attributes) {
        // An attribute valid for another band or object kind also lands here, because readers ask
        // only for the attributes their kind uses. For example, columns on a page header is
        // reported as unknown.
        if (!m_used.contains(a.qualifiedName().toString()) && m_reader.m_warnings) {
            *m_reader.m_warnings << QStringLiteral(
                                        "attributo sconosciuto %1 alla riga %2, ignorato")
                                        .arg(a.qualifiedName().toString())
                                        .arg(m_reader.m_xml.lineNumber());
        }
    }
}

void Reader::fail(const QString& why) const {
    throw ReportError(QStringLiteral("Modello di report non valido alla riga %1: %2.")
                          .arg(m_xml.lineNumber())
                          .arg(why));
}

void Reader::problem(const QString& why) {
    // fail() never returns, so the list is appended to only in repair mode.
    if (!m_problems)
        fail(why);
    *m_problems << QStringLiteral("riga %1: %2").arg(m_xml.lineNumber()).arg(why);
}

void Reader::warnUnknown() {
    if (m_warnings) {
        *m_warnings << QStringLiteral("elemento sconosciuto <%1> alla riga %2, ignorato")
                           .arg(m_xml.name().toString())
                           .arg(m_xml.lineNumber());
    }
    // Skips the whole element with its children, so nothing nested in an unknown element is read.
    m_xml.skipCurrentElement();
}

ReportTemplate Reader::read() {
    ReportTemplate report;
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // DOCTYPE is refused before the root here and after it in the draining loop below.
        if (token == QXmlStreamReader::DTD)
            fail(QStringLiteral("le dichiarazioni DOCTYPE non sono ammesse"));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("l'elemento principale deve essere <report>"));
        Attributes a(*this);
        // A missing or unsupported version is fatal even in repair mode. In repair mode a bad
        // value makes integer() return -1, which then fails the version check.
        if (!a.has("version"))
            fail(QStringLiteral("manca l'attributo version"));
        const int version = a.integer("version", -1, 1, 1000000);
        if (version != ReportTemplate::kVersion) {
            fail(QStringLiteral("versione %1 del modello non supportata (questo programma legge la "
                                "versione %2)")
                     .arg(version)
                     .arg(ReportTemplate::kVersion));
        }
        if (!a.has("units"))
            fail(QStringLiteral("manca l'attributo units"));
        // Anything but "mm", absent included, yields -1 and fails.
        if (a.choice<int>("units", -1, {{"mm", 0}}) != 0)
            fail(QStringLiteral("units deve essere mm"));
        report.name = a.text("name");
        a.finish();
        // Only the first <page> is read; a second one goes through warnUnknown.
        bool pageRead = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page") && !pageRead) {
                readPage(report.page);
                pageRead = true;
            } else if (m_xml.name() == QLatin1String("band")) {
                readBand(report);
            } else {
                warnUnknown();
            }
        }
        // Only one root element is processed. The loop below drains the rest of the input so the
        // stream can report trailing content or unclosed tags.
        break;
    }
    while (!m_xml.atEnd() && !m_xml.hasError()) {
        if (m_xml.readNext() == QXmlStreamReader::DTD)
            fail(QStringLiteral("le dichiarazioni DOCTYPE non sono ammesse"));
    }
    if (m_xml.hasError()) {
        throw ReportError(QStringLiteral("Modello di report non valido alla riga %1: %2.")
                              .arg(m_xml.lineNumber())
                              .arg(m_xml.errorString()));
    }
    // Bands are put in printing order whatever their order in the file.
    report.sortBands();
    return report;
}

void Reader::readPage(ReportPage& page) {
    Attributes a(*this);
    page.paper = a.choice<QString>("paper", page.paper,
                                   {{"A3", QStringLiteral("A3")},
                                    {"A4", QStringLiteral("A4")},
                                    {"A5", QStringLiteral("A5")},
                                    {"Letter", QStringLiteral("Letter")},
                                    {"Legal", QStringLiteral("Legal")},
                                    {"Custom", QStringLiteral("Custom")}});
    // Width and height are read only for Custom paper; on named paper they stay unasked, so
    // finish() warns about them.
    if (page.paper == QLatin1String("Custom")) {
        page.customSize.setWidth(a.number("width", page.customSize.width(), 10, kMaxLength));
        page.customSize.setHeight(a.number("height", page.customSize.height(), 10, kMaxLength));
    }
    page.orientation = a.choice("orientation", ReportPage::Orientation::Portrait,
                                {{"portrait", ReportPage::Orientation::Portrait},
                                 {"landscape", ReportPage::Orientation::Landscape}});
    // Margins are bounded by half of the page as oriented. On A4 landscape, 297 by 210, left and
    // right may reach 148.5 and top and bottom 105.
    const QSizeF size = page.size();
    page.marginLeft = a.number("marginLeft", 10, 0, size.width() / 2);
    page.marginRight = a.number("marginRight", 10, 0, size.width() / 2);
    page.marginTop = a.number("marginTop", 10, 0, size.height() / 2);
    page.marginBottom = a.number("marginBottom", 10, 0, size.height() / 2);
    a.finish();
    // A page has no children; any found are warned and skipped.
    while (m_xml.readNextStartElement())
        warnUnknown();
}

void Reader::readBand(ReportTemplate& report) {
    Attributes a(*this);
    ReportBand band;
    const QString type = a.required("type");
    // An unknown type drops the whole band. An empty type has already been reported by required().
    // finish() is not called, so such a band's attributes draw no warnings.
    if (!bandKindFromName(type, band.kind)) {
        if (!type.isEmpty())
            problem(QStringLiteral("tipo di banda sconosciuto \"%1\"").arg(type));
        m_xml.skipCurrentElement();
        return;
    }
    // Height has a default, but a missing height is still a problem; repair mode then keeps 5.
    if (!a.has("height"))
        problem(QStringLiteral("manca l'attributo height"));
    band.height = a.number("height", band.height, 0, kMaxLength);
    const bool data = band.kind == BandKind::MasterData || band.kind == BandKind::DetailData;
    // Attributes are asked for only by the band kinds they apply to, so the others stay unused and
    // are reported by finish().
    const auto onlyFor = [&](bool allowed, auto read) {
        if (allowed)
            read();
    };
    onlyFor(data, [&] {
        // Uppercasing comes before the identifier check, so "orders" passes as ORDERS.
        band.dataset = a.required("dataset").trimmed().toUpper();
        static const QRegularExpression identifier(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
        if (!band.dataset.isEmpty() && !identifier.match(band.dataset).hasMatch())
            problem(QStringLiteral("nome di dataset non valido \"%1\"").arg(band.dataset));
    });
    onlyFor(band.kind == BandKind::DetailData, [&] {
        band.masterField = a.required("masterField");
        band.detailField = a.required("detailField");
    });
    onlyFor(band.kind == BandKind::GroupHeader, [&] {
        band.condition = a.required("condition");
        // The condition is parsed now, so its syntax errors surface at load time.
        checkText(band.condition);
        band.sortRows = a.flag("sortRows", false);
        band.repeatOnEveryPage = a.flag("repeatOnEveryPage", false);
    });
    onlyFor(band.kind == BandKind::GroupHeader || band.kind == BandKind::MasterData,
            [&] { band.keepTogether = a.flag("keepTogether", false); });
    const bool pageBand = band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter;
    onlyFor(!pageBand, [&] {
        band.pageBreakBefore = a.flag("pageBreakBefore", false);
        band.pageBreakAfter = a.flag("pageBreakAfter", false);
    });
    onlyFor(pageBand, [&] { band.printOnFirstPage = a.flag("printOnFirstPage", true); });
    band.canShrink = a.flag("canShrink", false);
    onlyFor(band.kind == BandKind::MasterData, [&] {
        band.columns = a.integer("columns", 1, 1, 20);
        band.columnGap = a.number("columnGap", 0, 0, kMaxLength);
    });
    a.finish();

    static const std::pair<const char*, ReportObject::Kind> kinds[] = {
        {"text", ReportObject::Kind::Text},
        {"line", ReportObject::Kind::Line},
        {"rect", ReportObject::Kind::Rectangle},
        {"image", ReportObject::Kind::Image}};
    // Objects are read even for a band that turns out to be a duplicate, so the reader consumes
    // the whole element.
    while (m_xml.readNextStartElement()) {
        const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) {
            return m_xml.name() == QLatin1String(k.first);
        });
        if (kind == std::end(kinds))
            warnUnknown();
        else
            readObject(band, kind->second);
    }
    // Bands are still in file order here, so the first band of a single kind is kept and later
    // copies are dropped with a warning.
    if (isSingleBand(band.kind) && report.band(band.kind)) {
        if (m_warnings) {
            *m_warnings << QStringLiteral("seconda banda %1 alla riga %2, ignorata")
                               .arg(bandKindName(band.kind))
                               .arg(m_xml.lineNumber());
        }
        return;
    }
    report.bands.push_back(std::move(band));
}

void Reader::readObject(ReportBand& band, ReportObject::Kind kind) {
    Attributes a(*this);
    ReportObject o;
    o.kind = kind;
    o.name = a.text("name");
    const bool line = kind == ReportObject::Kind::Line;
    // Only lines may have a negative width or height, because a line runs from topLeft to
    // bottomRight.
    o.geometry =
        QRectF(a.number("x", 0, -kMaxLength, kMaxLength), a.number("y", 0, -kMaxLength, kMaxLength),
               a.number("width", 0, line ? -kMaxLength : 0, kMaxLength),
               a.number("height", 0, line ? -kMaxLength : 0, kMaxLength));
    switch (kind) {
    case ReportObject::Kind::Text:
        readStyle(a, o);
        // finish() comes before readContent() so that warnings carry the start tag's line number
        // rather than the end tag's.
        a.finish();
        o.text = readContent();
        checkText(o.text);
        break;
    case ReportObject::Kind::Line:
        o.frameWidth = a.number("lineWidth", o.frameWidth, 0, 10);
        o.frameColor = a.color("color", o.frameColor);
        a.finish();
        // Lines and rectangles take no text: their content is consumed and discarded, and nested
        // elements are warned about.
        readContent();
        break;
    case ReportObject::Kind::Rectangle:
        // Rectangles are framed on all four sides unless a frame is given; frame="" gives none.
        o.frame = QStringLiteral("ltrb");
        o.frame = a.text("frame", o.frame);
        o.frameWidth = a.number("frameWidth", o.frameWidth, 0, 10);
        o.frameColor = a.color("frameColor", o.frameColor);
        o.fill = a.color("fill", QColor());
        a.finish();
        readContent();
        break;
    case ReportObject::Kind::Image:
        o.keepAspect = a.flag("keepAspect", true);
        a.finish();
        o.imageData = decodeImage(readContent());
        break;
    }
    // Each side may appear at most once and in the order l, t, r, b: "tl" is refused and, in
    // repair mode, cleared. Only texts and rectangles can set a frame.
    static const QRegularExpression sides(QStringLiteral("^l?t?r?b?$"));
    if (!sides.match(o.frame).hasMatch()) {
        problem(QStringLiteral("frame=\"%1\" deve elencare i lati fra l, t, r, b in quest'ordine")
                    .arg(o.frame));
        o.frame.clear();
    }
    band.objects.push_back(std::move(o));
}

void Reader::readStyle(Attributes& a, ReportObject& o) {
    o.fontFamily = a.text("font", o.fontFamily);
    o.fontSize = a.number("size", o.fontSize, 1, 200);
    o.bold = a.flag("bold", false);
    o.italic = a.flag("italic", false);
    o.underline = a.flag("underline", false);
    o.color = a.color("color", o.color);
    o.align = a.choice("align", HAlign::Left,
                       {{"left", HAlign::Left},
                        {"center", HAlign::Center},
                        {"right", HAlign::Right},
                        {"justify", HAlign::Justify}});
    o.valign =
        a.choice("valign", VAlign::Top,
                 {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
    o.wordWrap = a.flag("wordWrap", true);
    o.canGrow = a.flag("canGrow", false);
    o.canShrink = a.flag("canShrink", false);
    o.format = a.text("format");
    // An invalid mask is reported but kept as written, so repair mode shows it to the designer.
    if (!ValueFormat::isValidMask(o.format))
        problem(QStringLiteral("formato \"%1\" non valido").arg(o.format));
    // Text frames default to no sides, unlike rectangles.
    o.frame = a.text("frame");
    o.frameWidth = a.number("frameWidth", o.frameWidth, 0, 10);
    o.frameColor = a.color("frameColor", o.frameColor);
    o.fill = a.color("fill", QColor());
}

// Collects character data up to the element's own end tag. warnUnknown consumes each child's end
// tag, so the EndElement that stops the loop is the object's.
QString Reader::readContent() {
    QString content;
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::Characters)
            content += m_xml.text();
        else if (token == QXmlStreamReader::StartElement)
            warnUnknown();
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
    return content;
}

void Reader::checkText(const QString& text) {
    // A parse error becomes a problem, and repair mode keeps the text as written.
    try {
        parseReportText(text);
    } catch (const ReportError& e) {
        problem(e.message());
    }
}

QByteArray Reader::decodeImage(const QString& base64) {
    // Whitespace is removed first, so base64 wrapped over several lines decodes. Decoding aborts
    // on any invalid character.
    const auto decoded = QByteArray::fromBase64Encoding(base64.simplified().remove(u' ').toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        problem(QStringLiteral("l'immagine non è in base64"));
        return {};
    }
    if (decoded.decoded.size() > kMaxImageBytes) {
        problem(QStringLiteral("l'immagine supera 8 MB"));
        return {};
    }
    QByteArray bytes = decoded.decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is sniffed from the bytes themselves, not taken from any attribute. Every failure
    // returns empty bytes in repair mode.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "png" && format != "jpeg") {
        problem(QStringLiteral("l'immagine deve essere PNG o JPEG"));
        return {};
    }
    return bytes;
}

} // namespace

namespace TemplateReader {

ReportTemplate read(const QByteArray& xml, QStringList* warnings) {
    // Without a problem list, any bad value throws.
    return Reader(xml, warnings, nullptr).read();
}

ReportTemplate readForRepair(const QByteArray& xml, QStringList* problems, QStringList* warnings) {
    // Bad values are listed and replaced, but structural errors still throw.
    return Reader(xml, warnings, problems).read();
}

QByteArray loadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ReportError(QStringLiteral("Impossibile leggere il modello di report \"%1\": %2.")
                              .arg(path, file.errorString()));
    }
    // The size is checked before reading. kMaxFileSize comes from the header.
    if (file.size() > kMaxFileSize)
        throw ReportError(QStringLiteral("Il modello di report \"%1\" è troppo grande.").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw ReportError(QStringLiteral("Impossibile leggere il modello di report \"%1\": %2.")
                              .arg(path, file.errorString()));
    }
    return bytes;
}

ReportTemplate load(const QString& path, QStringList* warnings) {
    const QByteArray bytes = loadBytes(path);
    // Only parsing errors get the path appended on a new line. Errors from loadBytes already name
    // the path and pass through unwrapped.
    try {
        return read(bytes, warnings);
    } catch (const ReportError& e) {
        throw ReportError(QStringLiteral("%1\n(%2)").arg(e.message(), path));
    }
}

} // namespace TemplateReader
