/*
 * Opens and saves report templates and remembers the path and a SHA-256 digest of the bytes last
 * read or written, so changedOnDisk can compare the file's current bytes with them.
 */
#include "TemplateFile.h"

#include "common/TextFile.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateReader.h"
#include "reportengine/TemplateWriter.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

TemplateFile::Contents TemplateFile::open(const QString& path) {
    const QByteArray bytes = TemplateReader::loadBytes(path);
    Contents contents;
    try {
        contents.report =
            TemplateReader::readForRepair(bytes, &contents.problems, &contents.warnings);
    } catch (const ReportError& e) {
        // The path is appended to the reader's message in parentheses. Path and digest change only
        // after a successful read.
        throw ReportError(QStringLiteral("%1\n(%2)").arg(e.message(), path));
    }
    m_path = path;
    m_digest = digestOf(bytes);
    return contents;
}

void TemplateFile::forget() {
    m_path.clear();
    m_digest.clear();
}

bool TemplateFile::changedOnDisk() const {
    // A new report, or a file removed since, counts as unchanged; a file that can no longer be
    // read counts as changed.
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return false;
    try {
        return digestOf(TemplateReader::loadBytes(m_path)) != m_digest;
    } catch (const ReportError&) {
        return true;
    }
}

void TemplateFile::save(const ReportTemplate& report, const QString& path) {
    const QByteArray bytes = TemplateWriter::write(report);
    writeFileAtomically(path, bytes);
    m_path = path;
    m_digest = digestOf(bytes);
}

QStringList TemplateFile::problemsOf(const ReportTemplate& report) {
    QStringList problems;
    // Writes the template to bytes and reads them back with the repairing reader, so the list
    // holds what would not survive a save.
    TemplateReader::readForRepair(TemplateWriter::write(report), &problems);
    return problems;
}
