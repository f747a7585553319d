#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>

// Writes report templates in the form TemplateReader reads, leaving out the attributes at
// their default value.
namespace TemplateWriter {

QByteArray write(const ReportTemplate& report);
// Writes the file atomically; throws FileError.
void save(const ReportTemplate& report, const QString& path);

} // namespace TemplateWriter
