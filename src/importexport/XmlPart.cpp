#include "XmlPart.h"

#include "common/AppError.h"

namespace {

// Deeper than any worksheet, styles or workbook part needs.
constexpr int kMaxDepth = 100;

} // namespace

XmlPart::XmlPart(ZipArchive& zip, const QString& name) : m_entry(zip.open(name)), m_name(name) {
    m_xml.setDevice(m_entry.get());
}

QXmlStreamReader::TokenType XmlPart::next() {
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    switch (token) {
    case QXmlStreamReader::DTD:
        fail(QStringLiteral("contiene una dichiarazione di tipo di documento (DTD), non ammessa"));
    case QXmlStreamReader::EntityReference:
        fail(QStringLiteral("usa un'entità XML non ammessa"));
    case QXmlStreamReader::StartElement:
        if (++m_depth > kMaxDepth)
            fail(QStringLiteral("ha elementi annidati oltre il limite di %1 livelli")
                     .arg(kMaxDepth));
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    case QXmlStreamReader::Invalid:
        if (!m_entry->failure().isEmpty())
            throw FileError(m_entry->failure());
        fail(QStringLiteral("non è XML valido (riga %1: %2)")
                 .arg(m_xml.lineNumber())
                 .arg(m_xml.errorString()));
    default:
        break;
    }
    return token;
}

QStringView XmlPart::attribute(QStringView localName) const {
    for (const QXmlStreamAttribute& a : m_xml.attributes()) {
        QStringView qualified = a.qualifiedName();
        const qsizetype colon = qualified.indexOf(u':');
        if (qualified.sliced(colon + 1) == localName)
            return a.value();
    }
    return {};
}

void XmlPart::fail(const QString& why) const {
    throw FileError(
        QStringLiteral("Il file non è una cartella di lavoro leggibile: la parte \"%1\" %2.")
            .arg(m_name, why));
}
