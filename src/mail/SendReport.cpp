/*
 * Writes the text report of a finished send into a folder under the program's path. The report
 * opens with the time and the quoted subject, then a rule. Sent lines follow only for addresses
 * that belong to a member, named by surname and name; every failed line follows with its member
 * name, even an empty one. memberNames builds the address-to-name table from the members dataset,
 * and write saves the lines as Windows-1252 text with CRLF line ends under a name no other copy of
 * the program can take.
 */
#include "SendReport.h"

#include "common/AppError.h"
#include "common/TextFile.h"
#include "data/Dataset.h"

#include <QDir>
#include <QFile>

namespace SendReport {

QString folder(const QString& appPath) {
    return appPath + QLatin1String(kFolderName);
}

QString stamp(const QDateTime& when) {
    // The fields run from year to second with fixed widths, so stamps sort in time order;
    // SendJournal::interrupted relies on that.
    return QString::number(when.date().year()) + when.toString(QStringLiteral("-MM-dd_HH-mm-ss"));
}

QHash<QString, QString> memberNames(const Dataset& members) {
    QHash<QString, QString> names;
    // An inactive dataset or a missing field gives an empty table, so the report then names no
    // one.
    if (!members.isActive())
        return names;
    const int email = members.fieldIndex(QStringLiteral("EMAIL"));
    const int surname = members.fieldIndex(QStringLiteral("COGN"));
    const int name = members.fieldIndex(QStringLiteral("NOME"));
    if (email < 0 || surname < 0 || name < 0)
        return names;
    for (int p = 0; p < members.recordCount(); ++p) {
        const QVariant address = members.valueAt(p, email);
        // The first row with an address gives its name; later rows with the same address are
        // ignored.
        if (address.isNull() || names.contains(address.toString()))
            continue;
        const QVariant s = members.valueAt(p, surname);
        const QVariant n = members.valueAt(p, name);
        names.insert(address.toString(),
                     s.isNull() || n.isNull() ? QString() : s.toString() + u' ' + n.toString());
    }
    return names;
}

QStringList lines(const QDateTime& when, const QString& subject, const QStringList& sent,
                  const QStringList& failed, const QHash<QString, QString>& names) {
    QString quotedSubject = subject;
    // Quotes are doubled: the subject l'invio is written as 'l''invio'.
    quotedSubject.replace(u'\'', QLatin1String("''"));
    QStringList out{QStringLiteral("Resoconto delle e-mail inviate il ") +
                        when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                    QStringLiteral("Oggetto: '") + quotedSubject + u'\'', QString(81, u'-')};
    for (const QString& line : sent) {
        const auto member = names.constFind(line.trimmed());
        // A sent address that matches no member is left out of the report.
        if (member != names.constEnd())
            out << *member + u'=' + line;
    }
    for (const QString& line : failed) {
        // A failed line is "address=label"; without a "=", the label is kNotSent. The name may be
        // empty, and then the report line starts with "=".
        const qsizetype mark = line.indexOf(u'=');
        const QString address = mark < 0 ? line : line.left(mark);
        const QString label = mark < 0 ? QLatin1String(kNotSent) : line.mid(mark + 1);
        out << names.value(address.trimmed()) + u'=' + address + u'=' + label;
    }
    return out;
}

QString failedLine(const QString& address, bool outcomeUnknown) {
    return outcomeUnknown ? address + u'=' + QLatin1String(kOutcomeUnknown) : address;
}

QString write(const QString& folder, const QString& stamp, int sentCount,
              const QStringList& lines) {
    QDir().mkpath(folder);
    const QString base =
        folder + u'/' + stamp + QStringLiteral("_email=") + QString::number(sentCount);
    // The name is taken by creating the file, so that another copy of the program
    // finishing a send at the same second cannot take it too.
    QString path = base + QStringLiteral(".txt");
    // NewOnly fails when the name exists, and the next suffix is tried: base.txt, then base_2.txt,
    // then base_3.txt. A failure with no file there has another cause and stops the loop with an
    // error.
    for (int suffix = 2; !QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly); ++suffix) {
        if (!QFile::exists(path))
            throw FileError(
                QStringLiteral("Impossibile creare il resoconto nella cartella %1.").arg(folder));
        path = base + u'_' + QString::number(suffix) + QStringLiteral(".txt");
    }
    try {
        writeTextFile(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                      TextEncoding::Windows1252);
    } catch (const FileError&) {
        // A report that could not be written whole is removed, so a partial file never stands as a
        // report.
        QFile::remove(path);
        throw;
    }
    return path;
}

} // namespace SendReport
