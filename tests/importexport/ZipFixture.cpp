/*
 * Builds zip packages for the import tests with libzip. writeZip stores each named byte array as
 * one entry of a new archive. minimalXlsx supplies the entries of a one-sheet .xlsx around a given
 * worksheet body, ready to pass to writeZip. A failed step ends the calling test through QVERIFY
 * or QCOMPARE.
 */
#include "ZipFixture.h"

#include <QFile>
#include <QTest>
#include <zip.h>

void writeZip(const QString& path, const ZipEntries& entries) {
    // Removing the file first, together with ZIP_TRUNCATE, keeps entries left at the same path by
    // an earlier run out of the new package.
    QFile::remove(path);
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    for (const auto& [name, bytes] : entries) {
        // With a freep argument of 0, libzip does not take the bytes over and reads them when the
        // archive is closed, so entries must stay alive until zip_close below.
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        QVERIFY(source);
        // With ZIP_FL_OVERWRITE, a name given twice replaces the earlier entry instead of failing.
        QVERIFY(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) >= 0);
    }
    QCOMPARE(zip_close(archive), 0);
}

ZipEntries minimalXlsx(const QByteArray& sheetXml) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The package relationship points at xl/workbook.xml, whose single sheet, named A, reaches
    // worksheets/sheet1.xml through rId1 in the workbook's own relationships.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "content-types\"/>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                                rel +
                                "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\">" + sheetXml + "</worksheet>"},
    };
}
