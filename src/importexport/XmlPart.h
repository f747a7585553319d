#pragma once

#include "ZipArchive.h"

#include <QString>
#include <QStringDecoder>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One XML part of a zip package read as a stream of tokens, with the rules for outside
// files: a document type declaration is refused (so no entity is ever declared, let alone
// resolved from outside), only the predefined entities and character references are read,
// the nesting of elements is bounded, and a damaged or oversized entry or badly formed XML
// ends the read with a clear Italian error.
//
// A worksheet of a national file inflates to hundreds of megabytes, so the part is scanned
// as UTF-8 bytes in chunks, in place: names and attributes are compared as bytes and only
// the text a reader asks for is decoded.
class XmlPart {
public:
    enum class Token { StartElement, EndElement, Text, EndDocument };

    XmlPart(ZipArchive& zip, const QString& name);

    // The next token; throws FileError for the failures above. A self-closing element gives
    // a start and an end; the text between two tags may come as several Text tokens.
    Token next();
    bool atEnd() const { return m_token == Token::EndDocument; }
    // The part's uncompressed size in bytes.
    qint64 size() const { return m_entry->declaredSize(); }
    // Whether the current element has this local name (without namespace prefix).
    bool isNamed(std::string_view localName) const { return m_localName == localName; }
    // An attribute of the current start element by its local name; empty when it is
    // missing. Valid until the next token.
    QStringView attribute(std::string_view localName);
    // Appends the characters of the current Text token, entities resolved.
    void appendText(QString& text);

private:
    struct Attribute {
        std::string_view localName;
        std::string_view rawValue;
        qsizetype decodedStart = 0;
        qsizetype decodedSize = 0;
    };

    // What scanning the markup at the current position gave.
    enum class Scan { Token, Skipped, NeedMore };

    Scan scanMarkup();
    Scan scanStartTag();
    Scan scanEndTag();
    Scan skipPast(std::string_view end);
    Scan scanCData();
    int prefixAt(std::string_view prefix) const;
    bool scanText();
    qsizetype entityLength(qsizetype at) const;
    void openElement(std::string_view name, bool selfClosing);
    void skipByteOrderMark();
    void finishDocument();
    bool more();
    void appendDecoded(QString& text, std::string_view raw, bool attribute);
    void appendUtf8(QString& text, std::string_view bytes, bool attribute);
    [[noreturn]] void fail(const QString& why) const;
    [[noreturn]] void badXml(const QString& why) const;

    std::unique_ptr<ZipArchive::Entry> m_entry;
    QString m_name;
    QByteArray m_buffer;
    qsizetype m_pos = 0; // the first byte not yet scanned
    qsizetype m_end = 0; // the end of what the buffer holds
    qint64 m_lines = 0;  // line ends in the bytes already dropped from the buffer
    bool m_eof = false;
    bool m_started = false;
    std::vector<std::string> m_open; // names of the open elements, outermost first
    int m_depth = 0;
    bool m_rootSeen = false;
    bool m_pendingEnd = false; // a self-closing element's end comes next

    Token m_token = Token::Text;
    std::string_view m_localName;
    std::vector<Attribute> m_attributes;
    QString m_attributeText; // the current element's attributes, decoded when first asked
    bool m_attributesDecoded = false;
    std::string_view m_text;
    bool m_textIsLiteral = false; // CDATA: no entities
    QStringDecoder m_utf8{QStringDecoder::Utf8};
};
