#pragma once

#include "reportengine/ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A template file as the designer opens and saves it: read even with bad values, which are
// listed for the operator to repair, and known by its content, so that a save over a file
// another office saved meanwhile is noticed.
class TemplateFile {
public:
    struct Contents {
        ReportTemplate report;
        QStringList problems; // bad values, read as their defaults
        QStringList warnings; // unknown parts, left out
    };

    // Throws ReportError for a file that cannot be read at all.
    Contents open(const QString& path);
    // A new report, not yet in a file.
    void forget();
    const QString& path() const { return m_path; }
    // The file is no longer what was opened or saved here last.
    bool changedOnDisk() const;
    // Throws FileError; from now on the file is known as saved here.
    void save(const ReportTemplate& report, const QString& path);

    // What is wrong with a template as it would be written; empty when it reads back whole.
    static QStringList problemsOf(const ReportTemplate& report);

private:
    QString m_path;
    QByteArray m_digest;
};
