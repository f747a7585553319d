#pragma once

#include <QString>

// Name helpers of the FTP client. Separators are those of both worlds ("/", "\" and the
// drive mark ":"), since names typed or listed may come from either.

// The extension with its leading dot ("a.tar.gz" → ".gz"); empty when the name has none.
QString ExtractFileExt(const QString& name);

// The name without path and extension ("C:\doc\bando.pdf" → "bando").
QString ExtractFileNameEX(const QString& name);

// Filters of the save dialog for a file with the given extension: the extension's own
// files first, then every file (" files (*);;Tutti i files (*)" without an extension).
QString saveDialogFilter(const QString& extension);

// A name the operator gives to a file or folder of the current folder: not "." or "..",
// and without "/", "\" or control characters, which would make it a path or break the
// command that carries it.
bool isAcceptableTypedName(const QString& name);

// The name with its control characters shown as "?", for a message.
QString printableName(const QString& name);
