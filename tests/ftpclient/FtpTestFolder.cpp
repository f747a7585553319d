/*
 * Gives FTP tests direct access to the folder the test server serves, and to that server's control
 * file and command log. FtpTestFolder resolves every name against the served root to build or
 * inspect fixtures there, and most writers stop the run with qFatal when they fail.
 * FtpServerControl finds its two files through environment variables. Each setter reads the
 * current JSON settings, adds one key and saves the whole object again, and the destructor deletes
 * the file. markCommands records the log's size, so commandsSinceMark returns only the lines
 * written after it.
 */
#include "FtpTestFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>
#include <QtTest>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// std::filesystem works on the bytes of names, which QDir cannot do for names that are not
// UTF-8 (tests put such names on the server).
namespace fs = std::filesystem;

// Removes each entry of the root but keeps the root itself. The error_code overload reports a
// failure instead of throwing, and the first failure stops the run.
void FtpTestFolder::clear() const {
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(fs::path(m_root.toStdString()))) {
        fs::remove_all(entry.path(), failure);
        if (failure)
            qFatal("cannot empty the FTP test folder at %s", entry.path().c_str());
    }
}

QString FtpTestFolder::makeUniqueFolder(const QString& prefix) const {
    // For example, prefix "up" gives "up è " followed by the first 8 hex digits of a new UUID; the
    // Id128 form has no braces or dashes.
    const QString name =
        prefix + QStringLiteral(" è ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    makeFolder(name);
    return name;
}

QString FtpTestFolder::path(const QString& relative) const {
    return QDir(m_root).filePath(relative);
}

void FtpTestFolder::makeFolder(const QString& relative) const {
    if (!QDir().mkpath(path(relative)))
        qFatal("cannot create %s", qPrintable(path(relative)));
}

void FtpTestFolder::writeFile(const QString& relative, const QByteArray& bytes,
                              const QDateTime& modified) const {
    // Parent folders are created first, so nested relative paths work.
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(path(relative)));
    // Set after the flush, so no buffered write remains to change the time;
    // QFileDevice::setFileTime needs the file open.
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QByteArray FtpTestFolder::read(const QString& relative) const {
    QFile file(path(relative));
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FtpTestFolder::exists(const QString& relative) const {
    return QFileInfo::exists(path(relative));
}

int FtpTestFolder::mode(const QString& relative) const {
    struct stat st {};
    if (::stat(QFile::encodeName(path(relative)).constData(), &st) != 0)
        return -1;
    // Keeps only the permission, setuid, setgid and sticky bits, so a regular file created with
    // 0644 gives 0644, that is 420 in decimal. Returns -1 when stat fails, for example on a
    // missing file.
    return static_cast<int>(st.st_mode & 07777);
}

void FtpTestFolder::setMode(const QString& relative, int mode) const {
    ::chmod(QFile::encodeName(path(relative)).constData(), static_cast<mode_t>(mode));
}

void FtpTestFolder::writeRawNamedFile(const QString& folder, const QByteArray& name) const {
    makeFolder(folder);
    // The folder is encoded but the name bytes are appended unchanged, so open() receives them
    // exactly as given.
    const QByteArray file = QFile::encodeName(path(folder)) + '/' + name;
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The name is printed in hex because it may not be printable.
    if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0)
        qFatal("cannot write a file named %s", name.toHex().constData());
}

QStringList FtpTestFolder::entries(const QString& folder) const {
    QStringList names;
    // directory_iterator skips only "." and "..", so hidden entries are included.
    for (const auto& entry : fs::directory_iterator(fs::path(path(folder).toStdString())))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

FtpServerControl::FtpServerControl()
    : m_controlFile(qEnvironmentVariable("ZELVANO_TEST_FTP_CONTROL")),
      m_commandLog(qEnvironmentVariable("ZELVANO_TEST_FTP_COMMAND_LOG")) {
    // Both variables are required; without them no test can steer the server or read its log.
    if (m_controlFile.isEmpty() || m_commandLog.isEmpty())
        qFatal("the FTP test server's control file or command log is not exported");
}

FtpServerControl::~FtpServerControl() {
    QFile::remove(m_controlFile);
}

void FtpServerControl::dropNextUploadAfter(qint64 bytes) const {
    write(QStringLiteral("drop_upload_after"), bytes);
}

void FtpServerControl::replyToFolderSize(const QString& reply) const {
    write(QStringLiteral("folder_size_reply"), reply);
}

void FtpServerControl::closeIdleSessionsAfter(double seconds) const {
    write(QStringLiteral("close_idle_sessions_after"), seconds);
}

void FtpServerControl::refuseRenameOver() const {
    write(QStringLiteral("refuse_rename_over"), true);
}

void FtpServerControl::refuseNext(const QString& verb, int skip, int times,
                                  const QString& reply) const {
    // Reads the existing rules first, so rules for other verbs survive; a second call for the same
    // verb replaces its rule.
    QJsonObject rules = settings().value(QStringLiteral("refuse_next")).toObject();
    rules.insert(verb, QJsonObject{{QStringLiteral("skip"), skip},
                                   {QStringLiteral("times"), times},
                                   {QStringLiteral("reply"), reply}});
    write(QStringLiteral("refuse_next"), rules);
}

QJsonObject FtpServerControl::settings() const {
    QFile current(m_controlFile);
    // A missing or unreadable file counts as empty settings.
    return current.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(current.readAll()).object()
                                             : QJsonObject();
}

void FtpServerControl::write(const QString& key, const QJsonValue& value) const {
    QJsonObject settings = this->settings();
    settings.insert(key, value);
    // QSaveFile writes to a temporary file and replaces the control file only on commit, so the
    // server never reads a half-written file.
    QSaveFile file(m_controlFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0 ||
        !file.commit())
        qFatal("cannot write the FTP test server's control file");
}

void FtpServerControl::markCommands() {
    // The mark is a byte offset; a missing log gives size 0.
    m_mark = QFileInfo(m_commandLog).size();
}

QStringList FtpServerControl::commandsSinceMark() const {
    QFile log(m_commandLog);
    // Reading starts at the byte offset saved by markCommands.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_mark))
        qFatal("cannot read the FTP test server's command log");
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

FtpSettings ftpSettings(const TestServers::Ftp& server, bool tls) {
    FtpSettings s;
    s.host = server.host;
    // TLS uses port and the CA file; plain uses plainPort and no CA file.
    s.port = tls ? server.port : server.plainPort;
    s.user = server.user;
    s.password = server.password;
    s.caFile = tls ? server.caFile : QString();
    return s;
}

// Since 167 is odd, i * 167 mod 256 takes each value from 0 to 255 once per round, so the 512
// bytes hold every value twice. For i = 1, round 0 gives 167 and round 1 gives 180.
QByteArray everyByteValue() {
    QByteArray bytes;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 256; ++i)
            bytes.append(static_cast<char>((i * 167 + round * 13) % 256));
    }
    return bytes;
}

void writeLocal(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Stops the run unless every byte was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readLocal(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
