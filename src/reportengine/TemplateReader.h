#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads report templates strictly: a value that does not parse, a DTD or a later version
// is a ReportError naming the line; unknown elements and attributes are ignored and listed
// in warnings. Never resolves an entity or reads another file.
namespace TemplateReader {

constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

ReportTemplate read(const QByteArray& xml, QStringList* warnings = nullptr);
// Reads a template file; a missing or unreadable file is a ReportError too.
ReportTemplate load(const QString& path, QStringList* warnings = nullptr);

} // namespace TemplateReader
