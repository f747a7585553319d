#pragma once

#include "ZipArchive.h"

#include <QXmlStreamReader>
#include <memory>

// One XML part of a zip package read as a stream, with the rules for outside files: a
// document type declaration is refused (so no entity is ever declared, let alone resolved
// from outside), the nesting of elements is bounded, and a damaged or oversized entry or
// badly formed XML ends the read with a clear Italian error.
class XmlPart {
public:
    XmlPart(ZipArchive& zip, const QString& name);

    // The next token; throws FileError for the failures above.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader& xml() { return m_xml; }
    // The local name of the current element (without namespace prefix).
    QStringView name() const { return m_xml.name(); }
    // An attribute of the current element by its local name; empty when it is missing.
    QStringView attribute(QStringView localName) const;
    bool atEnd() const { return m_xml.atEnd(); }

private:
    [[noreturn]] void fail(const QString& why) const;

    std::unique_ptr<ZipArchive::Entry> m_entry;
    QString m_name;
    QXmlStreamReader m_xml;
    int m_depth = 0;
};
