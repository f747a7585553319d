/*
 * Runs an FTP session through a single libcurl easy handle that keeps the control connection open
 * between calls. Each operation builds a Request, which perform turns into one curl_easy_perform
 * on that handle. The current folder is held as raw wire segments, and every request addresses it
 * with an absolute URL; commands follow a NOOP as post-transfer quotes. run reopens a session that
 * was lost, or that failed before the server answered. onReply records the last reply and whether
 * TLS was accepted, and failures become FtpError with an Italian message.
 */
#include "FtpConnection.h"

#include "FtpError.h"
#include "FtpListing.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>
#include <functional>
#include <poll.h>

namespace {

// What one curl_easy_perform asks for, beyond the session's own options.
enum class Kind {
    Login,   // the login folder, no command after the login
    Folder,  // a folder of the server, and commands sent there
    Info,    // facts about a file
    Listing, // NLST
    // Download pours the file into the request's sink. Upload reads the request's source, starting
    // from its beginning on every attempt.
    Download,
    Upload
};

QString quoted(const QString& name) {
    return QStringLiteral("\"%1\"").arg(name);
}

QString renameFailure(const QString& from, const QString& to) {
    return QStringLiteral("Impossibile rinominare %1 in %2").arg(quoted(from), quoted(to));
}

QString sizeFailure(const QString& name) {
    return QStringLiteral("Impossibile leggere le dimensioni di %1").arg(quoted(name));
}

// Beside the target, so that the renames stay within one folder; random, so that two offices
// replacing the same name do not meet. suffix: ".tmp" for a new copy, ".old" for an old one.
QByteArray besideWire(const QByteArray& target, const char* suffix) {
    // The number is a random 32-bit value in hex, so "bando.pdf" becomes something like
    // "bando.pdf.3f9a01c2.tmp".
    return target + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 16) + suffix;
}

// The failure with a sentence added: what the server holds now.
FtpError extended(const FtpError& failure, const QString& sentence) {
    // The cause of the first failure is kept, so callers that branch on the cause still see it.
    return FtpError(failure.message() + u' ' + sentence, failure.cause());
}

const QString kServerUnchanged = QStringLiteral("Il file sul server è rimasto com'era.");

struct Failure {
    QString detail;
    FtpError::Cause cause;
};

// Maps a libcurl result to an Italian detail and a cause. Replies the server refused carry its
// last reply line and count as Refused. Network and local-file problems are Transport, and a
// missing TLS offer is TlsMissing.
Failure describe(CURLcode code, const QByteArray& lastReply, const char* errorBuffer) {
    using Cause = FtpError::Cause;
    const QString reply = QString::fromUtf8(lastReply);
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return {QStringLiteral("nome utente o password non accettati"), Cause::Refused};
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_DISK_FULL:
        return {QStringLiteral("il server risponde \"%1\"").arg(reply), Cause::Refused};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {QStringLiteral("indirizzo del server sconosciuto"), Cause::Transport};
    case CURLE_COULDNT_CONNECT:
        return {QStringLiteral("il server non accetta la connessione"), Cause::Transport};
    case CURLE_OPERATION_TIMEDOUT:
        return {QStringLiteral("il server non ha risposto in tempo"), Cause::Transport};
    case CURLE_USE_SSL_FAILED:
        return {QStringLiteral("il server non offre la cifratura TLS, che le impostazioni "
                               "richiedono"),
                Cause::TlsMissing};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {QStringLiteral("il certificato del server non è verificabile"), Cause::Transport};
    case CURLE_SSL_CACERT_BADFILE:
        return {QStringLiteral("il file dei certificati (FileCA) non è leggibile"),
                Cause::Transport};
    case CURLE_READ_ERROR:
        return {QStringLiteral("impossibile leggere il file locale"), Cause::Transport};
    case CURLE_WRITE_ERROR:
        return {QStringLiteral("impossibile scrivere il file locale"), Cause::Transport};
    default:
        // libcurl's own words name the host and port at most: the password never goes in
        // the URL.
        return {QStringLiteral("errore di comunicazione (%1)")
                    .arg(QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(code))),
                Cause::Transport};
    }
}

// Returning fewer bytes than given makes libcurl abort the transfer with CURLE_WRITE_ERROR, which
// describe reports as a local write failure.
size_t writeToSink(char* data, size_t size, size_t count, void* sink) {
    const size_t bytes = size * count;
    auto& write = *static_cast<std::function<bool(const char*, qint64)>*>(sink);
    return write(data, static_cast<qint64>(bytes)) ? bytes : 0;
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* file) {
    const qint64 read = static_cast<QFile*>(file)->read(buffer, static_cast<qint64>(size * count));
    // A read of 0 ends the upload, and a read error aborts it through CURL_READFUNC_ABORT.
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

struct SlistDeleter {
    // Lets a curl_slist live in a unique_ptr, so it is freed after the perform that uses it.
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

// Describes one curl_easy_perform: the URL, the kind of transfer, and where the bytes go or come
// from. The sink's captures and the source belong to the caller and must outlive run.
struct FtpConnection::Request {
    explicit Request(QByteArray url, Kind kind = Kind::Info) : url(std::move(url)), kind(kind) {}

    QByteArray url;
    Kind kind;
    bool fileTime = false;
    QByteArrayList commands; // sent once the folder of the URL is reached
    // The default sink accepts any body and drops it.
    std::function<bool(const char*, qint64)> sink = [](const char*, qint64) { return true; };
    QFile* source = nullptr;
};

FtpConnection::FtpConnection() {
    // The function-local static runs curl_global_init once per process, before the first handle is
    // made.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(globalInit)
}

FtpConnection::~FtpConnection() = default;

void FtpConnection::connectTo(const FtpSettings& settings) {
    // The previous folder, name maps and flags are cleared before the new settings are used.
    disconnect();
    m_settings = settings;
    const CURLcode code = openSession();
    if (code != CURLE_OK) {
        const FtpError failed =
            failure(code, QStringLiteral("Connessione al server FTP non riuscita"));
        // A failed open is closed again, so session() reports Closed rather than Lost. Later calls
        // then throw from handle() instead of reconnecting.
        disconnect();
        throw failed;
    }
}

void FtpConnection::disconnect() {
    m_curl.reset(); // sends QUIT on the open control connection
    m_dir.clear();
    m_listed.clear();
    m_unaddressable.clear();
    m_encrypted = false;
    m_lost = false;
}

// Closed means there is no handle. Lost means a handle whose control connection is known to be
// gone, which run reopens on the next request.
FtpConnection::Session FtpConnection::session() const {
    if (!m_curl)
        return Session::Closed;
    return m_lost ? Session::Lost : Session::Open;
}

FtpConnection::Session FtpConnection::checkSession() {
    if (session() != Session::Open)
        return session();
    const curl_socket_t socket = controlSocket();
    // Only the server's end of the connection counts (POLLIN alone could be a late TLS
    // record): a server that drops a session says 421 and closes its end.
    pollfd watched{socket, POLLRDHUP, 0};
    // poll with timeout 0 returns at once. POLLHUP and POLLERR are reported even when not asked
    // for, so any nonzero revents marks the session lost.
    if (socket == CURL_SOCKET_BAD || (::poll(&watched, 1, 0) > 0 && watched.revents != 0))
        m_lost = true;
    return session();
}

void FtpConnection::changeDir(const QString& path) {
    // A relative path extends the current segments, while an absolute one starts from the root.
    // With ["a"], "b/c" gives ["a","b","c"] and "/x" gives ["x"].
    QByteArrayList segments = path.startsWith(u'/') ? QByteArrayList() : m_dir;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        segments << wireName(segment);
    Request r(dirUrl(segments), Kind::Folder);
    check(run(r), QStringLiteral("Impossibile aprire la cartella %1").arg(quoted(path)));
    // The folder changes only after the server accepted it. A failure throws from check and leaves
    // every member as it was.
    m_dir = segments;
    // The name maps describe the old folder's listing, so they stay empty until the next
    // listNames.
    m_listed.clear();
    m_unaddressable.clear();
}

QString FtpConnection::currentDir() const {
    QStringList names;
    for (const QByteArray& segment : m_dir)
        names << decodedName(segment);
    // The root, which has no segments, reads "/".
    return u'/' + names.join(u'/');
}

QList<ListedName> FtpConnection::listNames() {
    QByteArray listing;
    Request r(dirUrl(m_dir), Kind::Listing);
    // The lambda captures listing by reference and is used only inside the run call below.
    r.sink = [&listing](const char* data, qint64 size) {
        listing.append(data, size);
        return true;
    };
    check(run(r), QStringLiteral("Impossibile elencare il contenuto della cartella %1")
                      .arg(quoted(currentDir())));
    const QList<ListedName> entries = namesOfListing(listing);
    // The maps are rebuilt from this listing alone. Addressable names map to their exact bytes,
    // and the others are kept so that wireName refuses them.
    m_listed.clear();
    m_unaddressable.clear();
    for (const ListedName& entry : entries) {
        if (entry.addressable)
            m_listed.insert(entry.name, entry.wire);
        else
            m_unaddressable.insert(entry.name);
    }
    return entries;
}

std::optional<qint64> FtpConnection::size(const QString& name) {
    const CURLcode code = run(Request(fileUrl(wireName(name))));
    // A missing file gives an empty result rather than an exception.
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return std::nullopt;
    check(code, sizeFailure(name));
    // libcurl fails only a 550; any other refusal leaves the size unknown.
    const qint64 bytes = lastSize();
    return bytes < 0 ? std::nullopt : std::optional<qint64>(bytes);
}

QDateTime FtpConnection::modificationTime(const QString& name) {
    Request r(fileUrl(wireName(name)));
    r.fileTime = true;
    check(run(r), QStringLiteral("Impossibile leggere la data di %1").arg(quoted(name)));
    // The result is an invalid QDateTime when the server gave no time.
    return lastModificationTime();
}

std::optional<FtpConnection::FileFacts> FtpConnection::fileFacts(const QString& name) {
    // With the file time asked for, libcurl sends MDTM before the SIZE that size() sends
    // alone; a folder is refused by both.
    Request r(fileUrl(wireName(name)));
    r.fileTime = true;
    const CURLcode code = run(r);
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return std::nullopt;
    check(code, sizeFailure(name));
    // A size below 0, as for a folder or an unknown size, also gives an empty result.
    const qint64 bytes = lastSize();
    if (bytes < 0)
        return std::nullopt;
    return FileFacts{bytes, lastModificationTime()};
}

void FtpConnection::makeDir(const QString& name) {
    // MKD, RMD and DELE are sent in the current folder, after the NOOP that sendCommands puts
    // first.
    sendCommands({"MKD " + wireName(name)},
                 QStringLiteral("Impossibile creare la cartella %1").arg(quoted(name)));
}

void FtpConnection::removeDir(const QString& name) {
    sendCommands({"RMD " + wireName(name)},
                 QStringLiteral("Impossibile eliminare la cartella %1").arg(quoted(name)));
}

void FtpConnection::rename(const QString& from, const QString& to) {
    // This is a plain RNFR/RNTO: when the target exists, the server's refusal is thrown as it is.
    check(renameWire(wireName(from), wireName(to)), renameFailure(from, to));
}

QString FtpConnection::renameFile(const QString& from, const QString& to) {
    // Replaces an existing target through moveOnto. The returned text is empty, or a warning about
    // an old copy left on the server.
    return moveOnto(wireName(from), wireName(to), renameFailure(from, to));
}

void FtpConnection::deleteFile(const QString& name) {
    sendCommands({"DELE " + wireName(name)},
                 QStringLiteral("Impossibile eliminare il file %1").arg(quoted(name)));
}

void FtpConnection::site(const QString& command, const QString& name) {
    // The command text goes out as UTF-8 as given; only the name passes through wireName.
    sendCommands(
        {"SITE " + command.toUtf8() + ' ' + wireName(name)},
        QStringLiteral("Il server non ha eseguito il comando SITE %1 %2").arg(command, name));
}

QString FtpConnection::upload(const QString& localPath, const QString& name) {
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossibile leggere il file %1.").arg(quoted(localPath)));
    const QByteArray target = wireName(name);
    // The upload goes to a random name beside the target and is moved onto the target only once it
    // is complete.
    const QByteArray temporary = besideWire(target, ".tmp");
    const QString failureText = QStringLiteral("Impossibile caricare il file %1").arg(quoted(name));
    Request r(fileUrl(temporary), Kind::Upload);
    r.source = &file;
    try {
        check(run(r), failureText);
        // The returned text is moveOnto's warning, which is empty when the replacement left
        // nothing behind.
        return moveOnto(temporary, target, failureText);
    } catch (const FtpError& failed) {
        // When the leftover is deleted, the first failure is rethrown unchanged. Otherwise the
        // message also names the file left on the server.
        if (removeLeftover(temporary))
            throw;
        throw extended(failed, QStringLiteral("Sul server è rimasto il file incompleto %1: "
                                              "eliminalo.")
                                   .arg(quoted(decodedName(temporary))));
    }
}

QString FtpConnection::moveOnto(const QByteArray& source, const QByteArray& target,
                                const QString& failureText) {
    // A direct rename is tried first, which is enough on a server that renames onto an existing
    // file.
    const CURLcode code = renameWire(source, target);
    if (code == CURLE_OK)
        return {};
    const FtpError renameOver = failure(code, failureText);
    // Only a server refusal with an existing file at the target leads to the replacement steps.
    // Any other failure is thrown as it is.
    if (!renameOver.refusedByServer() || !isFile(target))
        throw renameOver;
    // The server does not rename onto an existing file: the old one goes aside first.
    const QByteArray aside = besideWire(target, ".old");
    const CURLcode setAside = renameWire(target, aside);
    // If setting the old file aside fails, nothing has moved yet.
    if (setAside != CURLE_OK)
        throw extended(failure(setAside, failureText), kServerUnchanged);
    const CURLcode placed = renameWire(source, target);
    if (placed != CURLE_OK) {
        const FtpError failed = failure(placed, failureText);
        // Tries to put the old file back. Only if that also fails does the message name the aside
        // copy for the operator to rename.
        if (renameWire(aside, target) == CURLE_OK)
            throw extended(failed, kServerUnchanged);
        throw extended(failed, QStringLiteral("La copia precedente è rimasta sul server come %1: "
                                              "rinominala %2.")
                                   .arg(quoted(decodedName(aside)), quoted(decodedName(target))));
    }
    // The new file is already in place at this point, so a failed delete of the old copy is
    // returned as text, not thrown.
    const CURLcode deleted = sendCommands({"DELE " + aside});
    if (deleted == CURLE_OK)
        return {};
    return QStringLiteral("Il file %1 è stato sostituito, ma la copia precedente è rimasta sul "
                          "server come %2 (%3): eliminala.")
        .arg(quoted(decodedName(target)), quoted(decodedName(aside)),
             describe(deleted, m_lastReply, m_errorBuffer).detail);
}

CURLcode FtpConnection::renameWire(const QByteArray& from, const QByteArray& to) {
    // Both commands go in one request, RNFR first, because RNTO has to follow it directly.
    return sendCommands({"RNFR " + from, "RNTO " + to});
}

bool FtpConnection::isFile(const QByteArray& wire) {
    // A folder is refused by the size query or gives no size, so only a file yields true. Failures
    // here are not thrown.
    return run(Request(fileUrl(wire))) == CURLE_OK && lastSize() >= 0;
}

void FtpConnection::download(const QString& name, const QString& localPath) {
    // QSaveFile writes to a temporary file and replaces localPath only on commit. If check throws,
    // the uncommitted file is discarded when it goes out of scope.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Impossibile scrivere il file %1.").arg(quoted(localPath)));
    Request r(fileUrl(wireName(name)), Kind::Download);
    // A short write returns false, which makes writeToSink abort the transfer.
    r.sink = [&file](const char* data, qint64 size) { return file.write(data, size) == size; };
    check(run(r), QStringLiteral("Impossibile scaricare il file %1").arg(quoted(name)));
    if (!file.commit())
        throw FileError(QStringLiteral("Impossibile scrivere il file %1.").arg(quoted(localPath)));
}

CURLcode FtpConnection::sendCommands(const QByteArrayList& commands) {
    // The request addresses the current folder itself, so the commands run there after the NOOP.
    Request r(dirUrl(m_dir), Kind::Folder);
    r.commands = commands;
    return run(r);
}

void FtpConnection::sendCommands(const QByteArrayList& commands, const QString& failureText) {
    check(sendCommands(commands), failureText);
}

bool FtpConnection::removeLeftover(const QByteArray& wire) {
    // Gives true only when the DELE succeeded; a failure is not thrown.
    return sendCommands({"DELE " + wire}) == CURLE_OK;
}

QByteArray FtpConnection::wireName(const QString& name) const {
    // These names are refused before anything is sent, because the listing gave them no single
    // byte form.
    if (m_unaddressable.contains(name)) {
        throw AppError(QStringLiteral("Il nome %1 non può essere inviato al server: nella "
                                      "cartella ci sono più nomi che si leggono così, o "
                                      "contiene caratteri di controllo.")
                           .arg(quoted(name)));
    }
    // Names from the last listing go out as the exact bytes listed, even when those bytes are not
    // UTF-8. Any other name is sent as UTF-8.
    const QByteArray wire = m_listed.value(name, name.toUtf8());
    if (hasControlCharacter(wire)) {
        throw AppError(QStringLiteral("Il nome %1 contiene caratteri di controllo: non può "
                                      "essere inviato al server.")
                           .arg(quoted(name.simplified())));
    }
    return wire;
}

CURLcode FtpConnection::run(const Request& request) {
    bool freshSession = false;
    // A session already known to be lost is reopened before the request. That fresh session is
    // then not retried a second time.
    if (m_lost) {
        const CURLcode opened = openSession();
        if (opened != CURLE_OK)
            return opened;
        freshSession = true;
    }
    CURLcode code = perform(request);
    // m_answered stays false when no reply other than 421 arrived, so the request can be sent once
    // more on a new session.
    if (code != CURLE_OK && !m_answered && !freshSession) {
        // Gone before the server carried out anything: safe to send again, on a new session.
        const CURLcode opened = openSession();
        if (opened != CURLE_OK)
            return opened;
        code = perform(request);
    }
    // libcurl closes a control connection that failed.
    m_lost = controlSocket() == CURL_SOCKET_BAD;
    return code;
}

CURLcode FtpConnection::openSession() {
    m_curl.reset(curl_easy_init()); // drops the old connection, if there is one
    m_encrypted = false;
    // curl_easy_init can return null, which is reported as CURLE_FAILED_INIT.
    if (!m_curl)
        return CURLE_FAILED_INIT;
    // The login folder itself: no CWD at all.
    const CURLcode code = perform(Request(serverUrl(), Kind::Login));
    // A failed login leaves m_lost set, so the next run tries to open a session again.
    m_lost = code != CURLE_OK;
    return code;
}

CURLcode FtpConnection::perform(const Request& request) {
    CURL* curl = handle();
    // A reset clears the options of the previous command but keeps the open connection.
    curl_easy_reset(curl);
    // Because of the reset, the session options are applied again for every request.
    applySessionOptions();
    m_lastReply.clear();
    m_answered = false;
    // The error buffer is emptied before each perform. describe then sees only this request's
    // text, and falls back to curl_easy_strerror when libcurl wrote none.
    m_errorBuffer[0] = '\0';

    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToSink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request.sink);
    // libcurl times the reply to a command from the last command it sent, even when that
    // was before an idle pause: a request that sends nothing before its commands (the folder
    // is already the current one) would fail at once as "timed out", with nothing sent.
    // NOOP first restarts that clock, and finds out whether the server still keeps the
    // session before anything is carried out.
    std::unique_ptr<curl_slist, SlistDeleter> noop;
    switch (request.kind) {
    case Kind::Login:
        // NOBODY for Login and Info means no transfer, only the commands that reach the URL.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    case Kind::Folder:
        noop.reset(curl_slist_append(nullptr, "NOOP"));
        curl_easy_setopt(curl, CURLOPT_QUOTE, noop.get());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    case Kind::Info:
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        // FILETIME adds an MDTM; without it, only SIZE is sent.
        curl_easy_setopt(curl, CURLOPT_FILETIME, request.fileTime ? 1L : 0L);
        break;
    case Kind::Listing:
        // DIRLISTONLY makes libcurl send NLST instead of LIST.
        curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
        break;
    case Kind::Download:
        break;
    case Kind::Upload:
        request.source->seek(0); // sent again on a new session
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFromFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, request.source);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.source->size()));
        break;
    }
    std::unique_ptr<curl_slist, SlistDeleter> commands;
    for (const QByteArray& command : request.commands)
        commands.reset(curl_slist_append(commands.release(), command.constData()));
    if (commands)
        curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands.get());
    return curl_easy_perform(curl);
}

FtpError FtpConnection::failure(CURLcode code, const QString& failureText) const {
    // Reads the last reply and the error buffer of the latest perform, so it must be called before
    // another request replaces them.
    const Failure failure = describe(code, m_lastReply, m_errorBuffer);
    return FtpError(QStringLiteral("%1: %2.").arg(failureText, failure.detail), failure.cause);
}

void FtpConnection::check(CURLcode code, const QString& failureText) const {
    if (code != CURLE_OK)
        throw failure(code, failureText);
}

void FtpConnection::applySessionOptions() {
    CURL* curl = handle();
    // Only ftp is allowed, whatever the URL holds.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so the temporary UTF-8 buffers may end with the statement.
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_settings.user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    // With requireTls set, TLS is mandatory and a server without it gives CURLE_USE_SSL_FAILED.
    // Otherwise TLS is used when the server offers it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(m_settings.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(m_settings.caFile).constData());
    // Host names resolve to IPv4 only, and the empty proxy plus NOPROXY "*" keep any environment
    // proxy out.
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // NOSIGNAL keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeouts.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(m_timeouts.responseSeconds));
    // A transfer that stays below 1 byte per second for stallSeconds is aborted as timed out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeouts.stallSeconds));
    // The buffer is a member, so its text outlives the perform and describe can still read it.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // For FTP the header callback receives the server's reply lines, which onReply records.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onReply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
}

size_t FtpConnection::onReply(char* data, size_t size, size_t count, void* self) {
    const size_t bytes = size * count;
    auto* connection = static_cast<FtpConnection*>(self);
    // Each reply is trimmed of its line end, so the prefix checks below compare directly.
    const QByteArray reply = QByteArray(data, qsizetype(bytes)).trimmed();
    connection->m_lastReply = reply;
    // A 421 is the server closing the session, so it does not count as an answer that carried
    // anything out.
    if (!reply.startsWith("421"))
        connection->m_answered = true;
    // The greeting opens a new control connection, in the clear; 234 accepts AUTH TLS on it.
    if (reply.startsWith("220 ") || reply.startsWith("220-"))
        connection->m_encrypted = false;
    else if (reply.startsWith("234 "))
        connection->m_encrypted = true;
    // Returning the full count keeps the transfer going; a smaller count would make libcurl abort
    // it.
    return bytes;
}

qint64 FtpConnection::lastSize() const {
    curl_off_t length = -1;
    // length keeps -1 when libcurl knows no size.
    curl_easy_getinfo(handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return static_cast<qint64>(length);
}

QDateTime FtpConnection::lastModificationTime() const {
    curl_off_t seconds = -1;
    curl_easy_getinfo(handle(), CURLINFO_FILETIME_T, &seconds);
    // Seconds below 0 mean no time and give an invalid QDateTime; otherwise the time is read as
    // UTC.
    return seconds < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

curl_socket_t FtpConnection::controlSocket() const {
    curl_socket_t socket = CURL_SOCKET_BAD;
    // CURL_SOCKET_BAD is returned when there is no handle, when the query fails, or when libcurl
    // has closed the connection.
    if (!m_curl || curl_easy_getinfo(m_curl.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
        return CURL_SOCKET_BAD;
    return socket;
}

CURL* FtpConnection::handle() const {
    // Every request passes through here, so any operation after disconnect or a failed connect
    // throws this Transport error.
    if (!m_curl)
        throw FtpError(QStringLiteral("Nessuna connessione FTP aperta."),
                       FtpError::Cause::Transport);
    return m_curl.get();
}

QByteArray FtpConnection::serverUrl() const {
    return "ftp://" + QUrl::toAce(m_settings.host.trimmed()) + ':' +
           QByteArray::number(m_settings.port) + '/';
}

QByteArray FtpConnection::dirUrl(const QByteArrayList& segments) const {
    // "%2F" starts the path at the server's root instead of the login folder.
    QByteArray url = serverUrl() + "%2F";
    for (const QByteArray& segment : segments)
        url += segment.toPercentEncoding() + '/';
    return url;
}

QByteArray FtpConnection::fileUrl(const QByteArray& wire) const {
    // The file name is encoded the same way and appended to the current folder's URL.
    return dirUrl(m_dir) + wire.toPercentEncoding();
}
