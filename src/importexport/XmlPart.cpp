/*
 * Pull-parses one XML part of a zip package, streaming it through a buffer that grows only when a
 * single piece of markup does not fit. next() returns one token at a time: start and end elements
 * (a self-closing tag yields both), text runs and EndDocument. Comments, processing instructions
 * and the XML declaration are skipped, and a DOCTYPE is refused. When a tag, entity or multi-byte
 * character is cut by the buffer's end, the scan reports NeedMore, and more() compacts the buffer
 * and reads the next chunk before the scan starts over. Names, attributes and text are views into
 * the buffer, decoded to QString only by attribute() or appendText().
 */
#include "XmlPart.h"

#include "common/AppError.h"

#include <algorithm>
#include <cstring>

namespace {

// Deeper than any worksheet, styles or workbook part needs.
constexpr int kMaxDepth = 100;
// The first buffer size; more() doubles it when one token fills the whole buffer.
constexpr qsizetype kChunkBytes = qsizetype(256) << 10;
// A tag, comment or CDATA section must fit in the buffer; text may be any length.
constexpr qsizetype kMaxMarkupBytes = qsizetype(16) << 20;
// "&#x0010FFFF;" and the like: a longer reference is no entity this reader knows.
constexpr qsizetype kMaxEntityBytes = 16;
// Sentinel for a named entity other than the five predefined ones. No valid character reference
// can yield it, because "&#0;" is rejected as a bad reference.
constexpr char32_t kUnknownEntity = 0;
// Sentinel for a malformed or out-of-range character reference; it lies above every code point.
constexpr char32_t kBadReference = 0xFFFFFFFF;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Namespace prefixes are dropped, so "r:id" becomes "id" and callers match on local names.
std::string_view localNameOf(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The character an entity's body (between "&" and ";") stands for.
char32_t entityValue(std::string_view body) {
    if (body == "lt")
        return '<';
    if (body == "gt")
        return '>';
    if (body == "amp")
        return '&';
    if (body == "quot")
        return '"';
    if (body == "apos")
        return '\'';
    if (body.size() < 2 || body[0] != '#')
        return kUnknownEntity;
    // Only a lowercase x marks a hex reference; "&#X41;" fails as a bad reference at its 'X'.
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return kBadReference;
    char32_t value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0)
            return kBadReference;
        value = value * (hex ? 16 : 10) + char32_t(digit);
        // Checked after each digit, so a long run of digits cannot overflow char32_t.
        if (value > 0x10FFFF)
            return kBadReference;
    }
    // This is the XML Char rule: tab, LF, CR, 0x20 to 0xD7FF, 0xE000 to 0xFFFD, and the
    // supplementary planes. For example, "#x41" gives 'A', while "#xD800" and "#0" are bad
    // references.
    const bool character = value == 0x9 || value == 0xA || value == 0xD ||
                           (value >= 0x20 && value < 0xD800) ||
                           (value > 0xDFFF && value < 0xFFFE) || value > 0xFFFF;
    return character ? value : kBadReference;
}

// The end of a text run at the buffer's end, backed off to the start of a character whose
// bytes are not all there yet.
qsizetype wholeCharactersEnd(const char* bytes, qsizetype start, qsizetype end) {
    qsizetype lead = end;
    // Steps back over the UTF-8 continuation bytes (10xxxxxx) at the end, to the byte after the
    // one that starts them.
    while (lead > start && end - lead < 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    // If no lead byte is found, or the byte there starts no multi-byte sequence, nothing is cut.
    if (lead == start || uchar(bytes[lead - 1]) < 0xC0)
        return end;
    const uchar first = uchar(bytes[lead - 1]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    // Example: a buffer that ends E2 82, two of the three bytes of one character, backs off to the
    // E2, and the next chunk completes the character.
    return lead - 1 + length > end ? lead - 1 : end;
}

} // namespace

XmlPart::XmlPart(ZipArchive& zip, const QString& name)
    : m_entry(zip.open(name)), m_name(name), m_buffer(kChunkBytes, '\0') {}

XmlPart::Token XmlPart::next() {
    // A self-closing tag was returned as StartElement; its EndElement comes now, with the same
    // local name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return m_token = Token::EndElement;
    }
    for (;;) {
        // At a chunk boundary, more bytes are read. At the end of the part, finishDocument checks
        // that the document is complete before EndDocument is returned.
        if (m_pos == m_end && !more()) {
            finishDocument();
            return m_token = Token::EndDocument;
        }
        if (m_buffer[m_pos] != '<') {
            if (!scanText()) {
                // scanText returns false only when the run starts with an entity cut by the
                // buffer's end; if nothing more can be read, that entity can never complete.
                if (!more())
                    badXml(QStringLiteral("il documento finisce a metà di un'entità"));
                continue;
            }
            if (m_depth > 0)
                return m_token = Token::Text;
            // Only whitespace may come before or after the root element, and it is dropped.
            if (!std::all_of(m_text.begin(), m_text.end(), isSpace))
                badXml(QStringLiteral("c'è testo fuori dall'elemento principale"));
            continue;
        }
        Scan scan = scanMarkup();
        // Each retry scans the markup again from its '<' over the longer buffer.
        for (; scan == Scan::NeedMore; scan = scanMarkup()) {
            if (!more())
                badXml(QStringLiteral("il documento finisce a metà di un elemento"));
        }
        // Skipped markup, such as a comment or a processing instruction, goes round the loop to
        // the next token.
        if (scan == Scan::Token)
            return m_token;
    }
}

XmlPart::Scan XmlPart::scanMarkup() {
    // Two bytes are needed to tell a start tag from "</", "<?" or "<!".
    if (m_end - m_pos < 2)
        return Scan::NeedMore;
    const char second = m_buffer[m_pos + 1];
    if (second == '/')
        return scanEndTag();
    // The XML declaration and any processing instruction are skipped whole.
    if (second == '?')
        return skipPast("?>");
    if (second != '!')
        return scanStartTag();
    // The prefixes are tried in order. -1 means the bytes so far match but are too few to decide,
    // so more must be read first.
    for (const std::string_view prefix : {"<!--", "<![CDATA[", "<!DOCTYPE"}) {
        const int found = prefixAt(prefix);
        if (found < 0)
            return Scan::NeedMore;
        if (found == 0)
            continue;
        if (prefix == "<!--")
            return skipPast("-->");
        if (prefix == "<![CDATA[")
            return scanCData();
        // A DOCTYPE is refused, not parsed, so no entity it could declare is ever expanded.
        fail(QStringLiteral("contiene una dichiarazione di tipo di documento (DTD), non ammessa"));
    }
    badXml(QStringLiteral("una dichiarazione \"<!\" non è riconosciuta"));
}

// 1 when the bytes at the current position begin with prefix, 0 when not, -1 when too few
// bytes are there yet to tell.
int XmlPart::prefixAt(std::string_view prefix) const {
    const qsizetype available = std::min(m_end - m_pos, qsizetype(prefix.size()));
    if (std::memcmp(m_buffer.constData() + m_pos, prefix.data(), size_t(available)) != 0)
        return 0;
    // At the end of the file, a partial match can never complete, so it counts as no match.
    return available == qsizetype(prefix.size()) ? 1 : m_eof ? 0 : -1;
}

XmlPart::Scan XmlPart::scanStartTag() {
    const char* b = m_buffer.constData();
    qsizetype i = m_pos + 1;
    // The element name runs to the first whitespace, '>' or '/'.
    while (i < m_end && !isSpace(b[i]) && b[i] != '>' && b[i] != '/')
        ++i;
    if (i == m_end)
        return Scan::NeedMore;
    const std::string_view name(b + m_pos + 1, size_t(i - m_pos - 1));
    if (name.empty())
        badXml(QStringLiteral("un elemento non ha nome"));
    // Cleared on every attempt, since a NeedMore return means this scan starts again from m_pos
    // over a longer buffer.
    m_attributes.clear();
    bool selfClosing = false;
    for (;;) {
        while (i < m_end && isSpace(b[i]))
            ++i;
        if (i == m_end)
            return Scan::NeedMore;
        if (b[i] == '>' || b[i] == '/') {
            selfClosing = b[i] == '/';
            if (selfClosing && i + 1 == m_end)
                return Scan::NeedMore;
            // After '/' the next byte must be '>'.
            if (selfClosing && b[++i] != '>')
                badXml(QStringLiteral("l'elemento \"%1\" non si chiude con \"/>\"")
                           .arg(QString::fromUtf8(name)));
            ++i;
            break;
        }
        const qsizetype nameStart = i;
        while (i < m_end && b[i] != '=' && !isSpace(b[i]) && b[i] != '>' && b[i] != '/')
            ++i;
        while (i < m_end && isSpace(b[i]))
            ++i;
        // Two bytes are needed: the '=' and the quote right after it. Whitespace between '=' and
        // the quote is not accepted.
        if (i + 1 >= m_end)
            return Scan::NeedMore;
        const char quote = b[i + 1];
        if (i == nameStart || b[i] != '=' || (quote != '"' && quote != '\''))
            badXml(QStringLiteral("un attributo dell'elemento \"%1\" non è scritto bene")
                       .arg(QString::fromUtf8(name)));
        const std::string_view attributeName(b + nameStart, size_t(i - nameStart));
        // The closing quote is searched for only after the opening one, and it must be of the same
        // kind.
        const auto* close =
            static_cast<const char*>(std::memchr(b + i + 2, quote, size_t(m_end - i - 2)));
        if (!close)
            return Scan::NeedMore;
        const std::string_view value(b + i + 2, size_t(close - b - i - 2));
        // XML forbids a raw '<' inside an attribute value.
        if (value.find('<') != std::string_view::npos)
            badXml(QStringLiteral("un attributo contiene \"<\""));
        for (size_t amp = value.find('&'); amp != std::string_view::npos;
             amp = value.find('&', amp + 1)) {
            // Entities are checked while the tag is still in the buffer, so appendDecoded can
            // later trust each '&' to start a known entity that ends in ';'.
            if (entityLength(qsizetype(value.data() - b) + qsizetype(amp)) == 0)
                fail(QStringLiteral("usa un'entità XML non ammessa"));
        }
        // These are views into the buffer. A later next() may move the buffer, so attributes must
        // be read before the next call to next().
        m_attributes.push_back({localNameOf(attributeName), value});
        i = close - b + 1;
    }
    m_pos = i;
    // Decoding of the new tag's attributes waits for the first attribute() call.
    m_attributeText.resize(0);
    m_attributesDecoded = false;
    m_localName = localNameOf(name);
    openElement(name, selfClosing);
    m_token = Token::StartElement;
    return Scan::Token;
}

void XmlPart::openElement(std::string_view name, bool selfClosing) {
    // A well-formed document has exactly one root element.
    if (m_depth == 0 && m_rootSeen)
        badXml(QStringLiteral("c'è un secondo elemento principale"));
    m_rootSeen = true;
    if (m_depth + 1 > kMaxDepth)
        fail(QStringLiteral("ha elementi annidati oltre il limite di %1 livelli").arg(kMaxDepth));
    if (selfClosing) {
        // Nothing is pushed; the EndElement comes from m_pendingEnd and needs no name check.
        m_pendingEnd = true;
        return;
    }
    if (size_t(m_depth) == m_open.size())
        m_open.emplace_back();
    // The strings in m_open are reused by later elements at the same depth.
    m_open[size_t(m_depth++)].assign(name);
}

XmlPart::Scan XmlPart::scanEndTag() {
    const char* b = m_buffer.constData();
    const auto* close =
        static_cast<const char*>(std::memchr(b + m_pos, '>', size_t(m_end - m_pos)));
    if (!close)
        return Scan::NeedMore;
    // The name is everything between "</" and '>', less trailing whitespace, and it must equal the
    // innermost open name, prefix included.
    std::string_view name(b + m_pos + 2, size_t(close - b - m_pos - 2));
    while (!name.empty() && isSpace(name.back()))
        name.remove_suffix(1);
    if (m_depth == 0 || m_open[size_t(m_depth - 1)] != name)
        badXml(QStringLiteral("l'elemento \"%1\" si chiude senza essere aperto")
                   .arg(QString::fromUtf8(name)));
    --m_depth;
    m_pos = close - b + 1;
    m_localName = localNameOf(name);
    m_token = Token::EndElement;
    return Scan::Token;
}

XmlPart::Scan XmlPart::skipPast(std::string_view end) {
    const std::string_view rest(m_buffer.constData() + m_pos, size_t(m_end - m_pos));
    // Searching from offset 2 skips the opening "<?" or "<!", so "<?>" is not taken as closed at
    // its own '?'.
    const size_t found = rest.find(end, 2);
    if (found == std::string_view::npos)
        return Scan::NeedMore;
    m_pos += qsizetype(found + end.size());
    return Scan::Skipped;
}

XmlPart::Scan XmlPart::scanCData() {
    constexpr size_t kOpening = sizeof("<![CDATA[") - 1;
    const std::string_view rest(m_buffer.constData() + m_pos, size_t(m_end - m_pos));
    // CDATA content is handed out whole and raw, with no entity decoding, so a section must fit in
    // the buffer like any tag.
    const size_t found = rest.find("]]>", kOpening);
    if (found == std::string_view::npos)
        return Scan::NeedMore;
    if (m_depth == 0)
        badXml(QStringLiteral("c'è testo fuori dall'elemento principale"));
    m_text = rest.substr(kOpening, found - kOpening);
    m_textIsLiteral = true;
    m_pos += qsizetype(found + 3);
    m_token = Token::Text;
    return Scan::Token;
}

// The text up to the next tag or the buffer's end; false when the text begins with an entity
// whose bytes are not all in the buffer yet.
bool XmlPart::scanText() {
    const char* b = m_buffer.constData();
    const auto* lt = static_cast<const char*>(std::memchr(b + m_pos, '<', size_t(m_end - m_pos)));
    // With a '<' or at the end of the file, the run ends there. Otherwise it ends at the buffer's
    // end, backed off to a whole character so no UTF-8 sequence is split between Text tokens.
    qsizetype stop = lt || m_eof ? (lt ? lt - b : m_end) : wholeCharactersEnd(b, m_pos, m_end);
    // A CR at the buffer's end is held back, so that if an LF follows in the next chunk,
    // appendUtf8 sees the pair together.
    if (!lt && !m_eof && stop > m_pos && b[stop - 1] == '\r')
        --stop; // a CR LF line end is read as one

    for (const char* amp =
             static_cast<const char*>(std::memchr(b + m_pos, '&', size_t(stop - m_pos)));
         amp;
         amp = static_cast<const char*>(std::memchr(amp + 1, '&', size_t(b + stop - amp - 1)))) {
        // Every entity in the run is validated now; one cut by the buffer's end ends the run
        // before its '&'.
        if (entityLength(amp - b) == 0) {
            stop = amp - b; // the rest of the entity is still to be read
            break;
        }
    }
    // This happens only when the run begins with that cut entity, and the caller must then read
    // more.
    if (stop == m_pos)
        return false;
    m_text = std::string_view(b + m_pos, size_t(stop - m_pos));
    m_textIsLiteral = false;
    m_pos = stop;
    return true;
}

// The length of the entity or character reference at "&", with its ";"; 0 when it is not
// all in the buffer. Throws for an entity that is not predefined or a wrong reference.
qsizetype XmlPart::entityLength(qsizetype at) const {
    // At most 16 bytes after the '&' are examined, so a missing ';' cannot make the scan run far.
    const std::string_view rest(m_buffer.constData() + at + 1,
                                size_t(std::min(m_end - at - 1, kMaxEntityBytes)));
    const size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) {
        // With no ';' in a full window, or at the end of the file, this cannot be a known entity.
        if (m_eof || qsizetype(rest.size()) == kMaxEntityBytes)
            fail(QStringLiteral("usa un'entità XML non ammessa"));
        return 0;
    }
    const char32_t value = entityValue(rest.substr(0, semicolon));
    if (value == kUnknownEntity)
        fail(QStringLiteral("usa un'entità XML non ammessa"));
    if (value == kBadReference)
        badXml(QStringLiteral("un riferimento a carattere non è valido"));
    // The length counts both the '&' and the ';', so "&amp;" gives 5.
    return qsizetype(semicolon) + 2;
}

// Package parts are UTF-8; a UTF-8 mark is skipped.
void XmlPart::skipByteOrderMark() {
    const QByteArrayView start(m_buffer.constData(), m_end);
    // UTF-16 byte order marks are refused, not read as UTF-8 bytes.
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        badXml(QStringLiteral("è scritta in UTF-16, non in UTF-8"));
    if (start.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

void XmlPart::finishDocument() {
    // This also refuses an empty part, or one holding only whitespace, since neither has a root.
    if (m_depth > 0 || !m_rootSeen)
        badXml(QStringLiteral("il documento finisce prima di chiudere i suoi elementi"));
}

// Drops what is scanned and reads the next chunk; false at the end of the part.
bool XmlPart::more() {
    if (m_eof)
        return false;
    // Newlines in the bytes about to be dropped are counted first, so badXml can still report an
    // absolute line number.
    m_lines += std::count(m_buffer.constData(), m_buffer.constData() + m_pos, '\n');
    std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(m_end - m_pos));
    m_end -= m_pos;
    m_pos = 0;
    // A buffer full of unscanned bytes means one token does not fit. The buffer doubles from 256
    // KiB up to the 16 MiB cap, and a token larger than that is refused.
    if (m_end == m_buffer.size()) {
        if (m_buffer.size() >= kMaxMarkupBytes)
            fail(QStringLiteral("ha un elemento troppo lungo"));
        m_buffer.resize(m_buffer.size() * 2);
    }
    const qint64 n = m_entry->read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    // A negative read that comes with a failure message is the entry's error; any other read of
    // zero or fewer bytes ends the part.
    if (n < 0 && !m_entry->failure().isEmpty())
        throw FileError(m_entry->failure());
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_end += n;
    // The byte order mark is checked once, on the first bytes read.
    if (!m_started)
        skipByteOrderMark();
    m_started = true;
    return true;
}

QStringView XmlPart::attribute(std::string_view localName) {
    if (!m_attributesDecoded) {
        m_attributesDecoded = true;
        qsizetype rawSize = 0;
        for (const Attribute& a : m_attributes)
            rawSize += qsizetype(a.rawValue.size());
        // Decoded UTF-16 is never longer in units than the raw UTF-8 is in bytes, so this
        // reservation holds every value, and views already returned stay valid.
        m_attributeText.reserve(rawSize); // no reallocation: earlier views stay valid
        for (Attribute& a : m_attributes) {
            // All attributes are decoded in one go, and each one's place in m_attributeText is
            // recorded as an offset and a length.
            a.decodedStart = m_attributeText.size();
            appendDecoded(m_attributeText, a.rawValue, true);
            a.decodedSize = m_attributeText.size() - a.decodedStart;
        }
    }
    for (const Attribute& a : m_attributes) {
        if (a.localName == localName)
            return QStringView(m_attributeText).mid(a.decodedStart, a.decodedSize);
    }
    // A missing attribute gives an empty view, which callers read as empty text, or as 0 through
    // toInt.
    return {};
}

void XmlPart::appendText(QString& text) {
    // CDATA text is literal; any other text may hold entities to decode.
    if (m_textIsLiteral)
        appendUtf8(text, m_text, false);
    else
        appendDecoded(text, m_text, false);
}

void XmlPart::appendDecoded(QString& text, std::string_view raw, bool attribute) {
    for (size_t amp = raw.find('&'); amp != std::string_view::npos; amp = raw.find('&')) {
        appendUtf8(text, raw.substr(0, amp), attribute);
        // The scans have already validated every entity, so its ';' is present and entityValue
        // yields a character.
        const size_t semicolon = raw.find(';', amp);
        // fromUcs4 gives one or two UTF-16 units. For example, "a&lt;b" becomes "a<b".
        text += QStringView(QChar::fromUcs4(entityValue(raw.substr(amp + 1, semicolon - amp - 1))));
        raw.remove_prefix(semicolon + 1);
    }
    appendUtf8(text, raw, attribute);
}

// XML reads every line end (CR LF, CR) as LF, and in an attribute every line end or tab as
// a blank; the characters written as references are kept.
void XmlPart::appendUtf8(QString& text, std::string_view bytes, bool attribute) {
    if (bytes.empty())
        return;
    const qsizetype start = text.size();
    // Room is made for one UTF-16 unit per byte, the most UTF-8 can need, and the decoder's end
    // pointer then gives the true size.
    text.resize(start + qsizetype(bytes.size()));
    QChar* const end =
        m_utf8.appendToBuffer(text.data() + start, QByteArrayView(bytes.data(), bytes.size()));
    text.resize(end - text.constData());
    // Text without a CR needs no line-end pass, but attributes always need one for their tabs and
    // LFs.
    if (!attribute && bytes.find('\r') == std::string_view::npos)
        return;
    QChar* out = text.data() + start;
    for (const QChar* in = out; in != end; ++in) {
        // In a CR LF pair, the CR is dropped and the LF is written on the next step.
        if (*in == u'\r' && in + 1 != end && in[1] == u'\n')
            continue;
        // Example: the text "a\r\nb\rc" becomes "a\nb\nc", and the attribute "a\tb\r\nc" becomes
        // "a b c". Characters written as references, such as "&#13;", never pass through here, so
        // they are kept.
        const bool lineEnd = *in == u'\r' || *in == u'\n';
        *out++ = attribute && (lineEnd || *in == u'\t') ? QChar(u' ')
                 : lineEnd                              ? QChar(u'\n')
                                                        : *in;
    }
    text.resize(out - text.constData());
}

void XmlPart::badXml(const QString& why) const {
    // The line number adds the lines in already-dropped bytes to those before the current
    // position, counting from 1.
    const qint64 line =
        m_lines + std::count(m_buffer.constData(), m_buffer.constData() + m_pos, '\n') + 1;
    fail(QStringLiteral("non è XML valido (riga %1: %2)").arg(line).arg(why));
}

void XmlPart::fail(const QString& why) const {
    // Every message names the part, so the user can tell which part of the package could not be
    // read.
    throw FileError(
        QStringLiteral("Il file non è una cartella di lavoro leggibile: la parte \"%1\" %2.")
            .arg(m_name, why));
}
