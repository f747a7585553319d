/*
 * Keeps a send's journal as a text file of UTF-8 lines. start writes at once a header with the
 * mark, the archive id, the subject, one DESTINATARIO line per recipient, and INIZIO. underWay and
 * record then append one outcome line per event. parse reads it back: the last line for a
 * recipient decides, and an IN-CORSO with nothing after it reads as Unknown. A QLockFile beside
 * the file, held in m_lock while the object lives, keeps two copies of the program from sending
 * one journal; interrupted only probes those locks.
 */
#include "SendJournal.h"

#include "common/AppError.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <optional>
#include <utility>

namespace {

const QString kMagic = QStringLiteral("ZELVANO-INVIO 1");
const QString kId = QStringLiteral("ID ");
const QString kSubject = QStringLiteral("OGGETTO ");
const QString kRecipient = QStringLiteral("DESTINATARIO ");
const QString kBegin = QStringLiteral("INIZIO");
const QString kSent = QStringLiteral("INVIATA ");
const QString kFailed = QStringLiteral("NON-INVIATA ");
const QString kUntried = QStringLiteral("NON-TENTATA ");
const QString kUnknown = QStringLiteral("ESITO-SCONOSCIUTO ");
// A message on its way: without an outcome after it (the program ended meanwhile) it may
// have arrived, so its outcome is unknown and it is never sent again.
const QString kUnderWay = QStringLiteral("IN-CORSO ");
const QString kLockSuffix = QStringLiteral(".lock");

// The journal's line prefix of each outcome, and what a line says when read back.
QString prefixOf(SendJournal::Outcome outcome) {
    switch (outcome) {
    case SendJournal::Outcome::Sent:
        return kSent;
    case SendJournal::Outcome::Failed:
        return kFailed;
    case SendJournal::Outcome::Unknown:
        return kUnknown;
    case SendJournal::Outcome::Untried:
        // Untried breaks out to the final return, so the function returns a prefix on every path.
        break;
    }
    return kUntried;
}

std::optional<std::pair<SendJournal::Outcome, QString>> outcomeLine(const QString& line) {
    using Outcome = SendJournal::Outcome;
    // IN-CORSO reads as Unknown; when a later line for the same recipient follows, parse lets that
    // line win.
    for (const auto& [prefix, outcome] :
         {std::pair{kSent, Outcome::Sent}, std::pair{kFailed, Outcome::Failed},
          std::pair{kUntried, Outcome::Untried}, std::pair{kUnknown, Outcome::Unknown},
          std::pair{kUnderWay, Outcome::Unknown}}) {
        if (line.startsWith(prefix))
            return std::pair{outcome, line.mid(prefix.size())};
    }
    return std::nullopt;
}

FileError unreadable(const QString& path) {
    return FileError(QStringLiteral("Il file di stato dell'invio \"%1\" non è leggibile.")
                         .arg(QDir::toNativeSeparators(path)));
}

QString oneLine(const QString& text) {
    QString out = text;
    // A line break inside a subject or an address would start a new journal line and make the file
    // unreadable.
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    return out;
}

FileError locked(const QString& path) {
    return FileError(QStringLiteral("L'invio registrato in \"%1\" è già in corso in un'altra "
                                    "copia del programma.")
                         .arg(QDir::toNativeSeparators(path)));
}

// True when another copy of the program (or another journal object) holds the lock.
bool heldElsewhere(const QString& path) {
    QLockFile probe(path + kLockSuffix);
    // A stale time of 0 turns off staleness by age: only a lock whose program has ended is taken
    // over.
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    // Any other failure, such as a folder that cannot be written, counts as not held, so the
    // journal is still offered.
    return probe.error() == QLockFile::LockFailedError;
}

} // namespace

SendJournal::SendJournal() = default;
// A moved journal takes its lock with it; the moved-from object holds none.
SendJournal::SendJournal(SendJournal&&) noexcept = default;
SendJournal& SendJournal::operator=(SendJournal&&) noexcept = default;
SendJournal::~SendJournal() = default;

void SendJournal::lock() {
    m_lock = std::make_unique<QLockFile>(m_path + kLockSuffix);
    // A send may last hours: only a lock whose program has ended is stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // The object that failed keeps no QLockFile.
        m_lock.reset();
        throw locked(m_path);
    }
}

SendJournal SendJournal::start(const QString& folder, const QString& stamp, int archiveId,
                               const QString& subject, const QStringList& recipients) {
    SendJournal journal;
    // The file is "<folder>/<stamp>_stato-invio.txt", and its lock is the same path plus ".lock".
    journal.m_path = folder + u'/' + stamp + QLatin1String(kFileSuffix);
    journal.m_archiveId = archiveId;
    journal.m_subject = oneLine(subject);
    journal.m_recipients = recipients;
    journal.m_outcomes.assign(size_t(recipients.size()), Outcome::Untried);
    // The folder must exist before the lock, since the lock file lives in it.
    QDir().mkpath(folder);
    // The lock is taken before the file exists, so interrupted in another copy never sees the
    // journal unlocked.
    journal.lock();
    QStringList lines{kMagic, kId + QString::number(archiveId), kSubject + journal.m_subject};
    for (const QString& address : recipients)
        lines << kRecipient + oneLine(address);
    lines << kBegin;
    // Written atomically: a crash leaves either no journal or a whole header.
    writeFileAtomically(journal.m_path, (lines.join(u'\n') + u'\n').toUtf8());
    return journal;
}

SendJournal SendJournal::claim(const QString& path) {
    SendJournal journal;
    journal.m_path = path;
    journal.lock();
    // Reading after the lock means no other copy appends while the contents are read. read returns
    // a new object, so the lock is moved into it.
    SendJournal contents = read(path);
    contents.m_lock = std::move(journal.m_lock);
    return contents;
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
    // The empty message is never shown: read replaces it with the unreadable error.
    const FileError broken{QString()};
    // A journal has at least the mark, the id, the subject and INIZIO; a send with no recipients
    // is allowed.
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
        const auto line = outcomeLine(lines[i]);
        if (!line)
            throw broken;
        const int index = line->second.toInt(&ok);
        // An index outside the recipients makes the whole file unreadable, rather than being
        // skipped.
        if (!ok || index < 0 || index >= m_recipients.size())
            throw broken;
        // Later lines overwrite earlier ones: "IN-CORSO 3" then "INVIATA 3" leaves recipient 3
        // Sent.
        m_outcomes[size_t(index)] = line->first;
    }
}

QStringList SendJournal::interrupted(const QString& folder) {
    QStringList found;
    const QFileInfoList files =
        QDir(folder).entryInfoList({u'*' + QLatin1String(kFileSuffix)}, QDir::Files, QDir::Name);
    // Names start with the stamp, whose fields run from year to second with fixed widths, so
    // walking the name order backwards gives the newest journal first.
    for (auto file = files.crbegin(); file != files.crend(); ++file) {
        try {
            // The file is read before the lock is probed; a journal with nothing left untried is
            // never probed at all.
            if (!read(file->filePath()).untried().isEmpty() && !heldElsewhere(file->filePath()))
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

void SendJournal::underWay(int index) {
    // The outcome in memory stays Untried: only record changes it, so until then untried still
    // lists this recipient.
    append(kUnderWay, index);
}

void SendJournal::record(int index, Outcome outcome) {
    append(prefixOf(outcome), index);
    // The line is appended before memory changes, so a failed write leaves memory as the file
    // says.
    m_outcomes[size_t(index)] = outcome;
}

void SendJournal::append(const QString& prefix, int index) {
    QFile file(m_path);
    const QByteArray line = (prefix + QString::number(index) + u'\n').toUtf8();
    // The flush sends the line to the system before the message goes out; the file is closed when
    // it leaves scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
        !file.flush())
        throw FileError(QStringLiteral("Impossibile aggiornare il file di stato dell'invio \"%1\".")
                            .arg(QDir::toNativeSeparators(m_path)));
}

void SendJournal::closeIfDone() {
    // The lock file is left to m_lock, which is released when the object is destroyed.
    if (untried().isEmpty())
        discard();
}

void SendJournal::discard() {
    // A removal that fails is ignored.
    QFile::remove(m_path);
}
