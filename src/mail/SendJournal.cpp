#include "SendJournal.h"

#include "common/AppError.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kMagic = QStringLiteral("ZELVANO-INVIO 1");
const QString kId = QStringLiteral("ID ");
const QString kSubject = QStringLiteral("OGGETTO ");
const QString kRecipient = QStringLiteral("DESTINATARIO ");
const QString kBegin = QStringLiteral("INIZIO");
const QString kSent = QStringLiteral("INVIATA ");
const QString kFailed = QStringLiteral("NON-INVIATA ");

FileError unreadable(const QString& path) {
    return FileError(QStringLiteral("Il file di stato dell'invio \"%1\" non è leggibile.")
                         .arg(QDir::toNativeSeparators(path)));
}

QString oneLine(const QString& text) {
    QString out = text;
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    return out;
}

} // namespace

SendJournal SendJournal::start(const QString& folder, const QString& stamp, int archiveId,
                               const QString& subject, const QStringList& recipients) {
    SendJournal journal;
    journal.m_path = folder + u'/' + stamp + QLatin1String(kFileSuffix);
    journal.m_archiveId = archiveId;
    journal.m_subject = oneLine(subject);
    journal.m_recipients = recipients;
    journal.m_outcomes.assign(size_t(recipients.size()), Outcome::Untried);
    QStringList lines{kMagic, kId + QString::number(archiveId), kSubject + journal.m_subject};
    for (const QString& address : recipients)
        lines << kRecipient + oneLine(address);
    lines << kBegin;
    QDir().mkpath(folder);
    writeFileAtomically(journal.m_path, (lines.join(u'\n') + u'\n').toUtf8());
    return journal;
}

SendJournal SendJournal::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(path);
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The last piece is either empty or a line cut short by a crash: not an outcome.
    lines.removeLast();
    SendJournal journal;
    journal.m_path = path;
    try {
        journal.parse(lines);
    } catch (const FileError&) {
        throw unreadable(path);
    }
    return journal;
}

void SendJournal::parse(const QStringList& lines) {
    const FileError broken{QString()};
    if (lines.size() < 4 || lines[0] != kMagic || !lines[1].startsWith(kId) ||
        !lines[2].startsWith(kSubject))
        throw broken;
    bool ok = false;
    m_archiveId = lines[1].mid(kId.size()).toInt(&ok);
    if (!ok)
        throw broken;
    m_subject = lines[2].mid(kSubject.size());
    qsizetype i = 3;
    for (; i < lines.size() && lines[i].startsWith(kRecipient); ++i)
        m_recipients << lines[i].mid(kRecipient.size());
    if (i == lines.size() || lines[i] != kBegin)
        throw broken;
    m_outcomes.assign(size_t(m_recipients.size()), Outcome::Untried);
    for (++i; i < lines.size(); ++i) {
        const bool sent = lines[i].startsWith(kSent);
        if (!sent && !lines[i].startsWith(kFailed))
            throw broken;
        const int index = lines[i].mid(sent ? kSent.size() : kFailed.size()).toInt(&ok);
        if (!ok || index < 0 || index >= m_recipients.size())
            throw broken;
        m_outcomes[size_t(index)] = sent ? Outcome::Sent : Outcome::Failed;
    }
}

QStringList SendJournal::interrupted(const QString& folder) {
    QStringList found;
    const QFileInfoList files =
        QDir(folder).entryInfoList({u'*' + QLatin1String(kFileSuffix)}, QDir::Files, QDir::Name);
    for (auto file = files.crbegin(); file != files.crend(); ++file) {
        try {
            if (!read(file->filePath()).untried().isEmpty())
                found << file->filePath();
        } catch (const FileError&) {
        }
    }
    return found;
}

QList<int> SendJournal::untried() const {
    QList<int> out;
    for (size_t i = 0; i < m_outcomes.size(); ++i) {
        if (m_outcomes[i] == Outcome::Untried)
            out << int(i);
    }
    return out;
}

QStringList SendJournal::addresses(Outcome outcome) const {
    QStringList out;
    for (size_t i = 0; i < m_outcomes.size(); ++i) {
        if (m_outcomes[i] == outcome)
            out << m_recipients[qsizetype(i)];
    }
    return out;
}

void SendJournal::record(int index, Outcome outcome) {
    QFile file(m_path);
    const QByteArray line =
        ((outcome == Outcome::Sent ? kSent : kFailed) + QString::number(index) + u'\n').toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
        !file.flush())
        throw FileError(QStringLiteral("Impossibile aggiornare il file di stato dell'invio \"%1\".")
                            .arg(QDir::toNativeSeparators(m_path)));
    m_outcomes[size_t(index)] = outcome;
}

void SendJournal::closeIfDone() {
    if (untried().isEmpty())
        QFile::remove(m_path);
}
