#pragma once

#include "importexport/ZipArchive.h"

#include <QMap>
#include <QXmlStreamReader>

// What a test reads back from a written .xlsx package: the sheet names, and each cell of a
// worksheet with its text and style.
struct WrittenCell {
    QString text;  // the text of a text cell, the value of a number cell
    int style = 0; // index into the cell formats of styles.xml; 0 when none is given
    bool number = false;
};

inline QByteArray workbookPart(const QString& path, const QString& part) {
    ZipArchive zip(path, QStringLiteral("not a zip"));
    return zip.open(part)->readAll();
}

inline QStringList sheetNames(const QString& path) {
    QStringList names;
    QXmlStreamReader xml(workbookPart(path, QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            names << xml.attributes().value(QLatin1String("name")).toString();
    return names;
}

// Cells by reference ("A1") of worksheet number (from 1).
inline QMap<QString, WrittenCell> sheetCells(const QString& path, int sheet) {
    QMap<QString, WrittenCell> cells;
    QXmlStreamReader xml(
        workbookPart(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"c") {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            cells[ref].style = xml.attributes().value(QLatin1String("s")).toInt();
            // A cell without a type is a number.
            cells[ref].number = !xml.attributes().hasAttribute(QLatin1String("t"));
        } else if (xml.name() == u"t" || xml.name() == u"v") {
            cells[ref].text = xml.readElementText();
        }
    }
    return cells;
}

// The number format id of each cell format of styles.xml ("@" is the built-in 49).
inline QList<int> cellFormats(const QString& path) {
    QList<int> formats;
    QXmlStreamReader xml(workbookPart(path, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.name() == u"cellXfs")
            inCellXfs = xml.isStartElement();
        else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf")
            formats << xml.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    return formats;
}
