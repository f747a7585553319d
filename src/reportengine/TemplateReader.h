#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads report templates strictly: a value that does not parse or a required value missing
// or empty, a DTD or a later version is a ReportError naming the line; unknown elements and
// attributes are ignored and listed in warnings. Never resolves an entity or reads another
// file.
namespace TemplateReader {

constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

ReportTemplate read(const QByteArray& xml, QStringList* warnings = nullptr);
// Reads a template file; a missing or unreadable file is a ReportError too.
ReportTemplate load(const QString& path, QStringList* warnings = nullptr);
// The bytes of a template file, held to kMaxFileSize; ReportError when it cannot be read.
QByteArray loadBytes(const QString& path);
// For the designer: a template with bad values is read all the same, each bad value as its
// default (a text as written) and listed in problems ("riga 12: l'attributo condition è
// vuoto"), so that the operator can repair it. What cannot be read at all (not XML, a DTD,
// another version) is still a ReportError.
ReportTemplate readForRepair(const QByteArray& xml, QStringList* problems,
                             QStringList* warnings = nullptr);

} // namespace TemplateReader
