/*
 * Wraps one libcurl easy handle inside a multi handle, so that one SMTP connection outlives each
 * exchange. The constructor checks the port, creates both handles and sets the options every
 * exchange shares. noop and transaction then set the options of their own exchange and hand over
 * to run, which drives the multi handle in slices, feeds each protocol line to the caller's
 * transcript and turns libcurl's result into an Exchange.
 */
#include "SmtpConnection.h"

#include "SmtpTranscript.h"

#include <QElapsedTimer>
#include <cstring>
#include <curl/curl.h>

namespace {

// Frees the whole recipient list when the unique_ptr lets go of it, so a throw while the list is
// being built leaks nothing.
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using List = std::unique_ptr<curl_slist, ListDeleter>;

// The message handed to libcurl piece by piece.
struct Upload {
    // Refers to the caller's message, which must outlive the exchange; transaction keeps it alive
    // until run returns.
    const QByteArray& bytes;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    // Copies no more than the buffer holds and no more than is left, so once offset reaches the
    // end it returns 0, which ends the text. Example: 100 bytes and a 64-byte buffer give 64, then
    // 36, then 0.
    const qsizetype n =
        std::min<qsizetype>(qsizetype(size * count), upload->bytes.size() - upload->offset);
    memcpy(buffer, upload->bytes.constData() + upload->offset, size_t(n));
    upload->offset += n;
    return size_t(n);
}

// The text of a NOOP's answer: not wanted.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Receives libcurl's verbose trace; only the SMTP commands sent and the replies received go on,
// split into lines, and every other kind of trace data returns at once.
int traceConversation(CURL*, curl_infotype type, char* data, size_t size, void* userData) {
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN)
        return 0;
    auto* transcript = static_cast<SmtpTranscript*>(userData);
    const QByteArray text(data, qsizetype(size));
    for (const QByteArray& line : text.split('\n')) {
        // Splitting on LF leaves an empty piece after the final line end, and a piece holding only
        // CR trims to empty; both are skipped.
        if (line.trimmed().isEmpty())
            continue;
        if (type == CURLINFO_HEADER_OUT)
            transcript->commandSent(line);
        else
            transcript->replyReceived(line);
    }
    return 0;
}

void ensureCurl() {
    // Initialised once for the whole program, on the first connection; a failure is kept and
    // thrown again by each later constructor.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (globalInit != CURLE_OK)
        throw SmtpError::because(QStringLiteral("libreria di rete non disponibile"));
}

int portOf(const SmtpServer& server) {
    bool isNumber = false;
    // Blanks around the number are allowed: " 587 " gives 587, while "587a", "0" and "70000" are
    // refused.
    const int port = server.port.trimmed().toInt(&isNumber);
    if (!isNumber || port <= 0 || port > 65535)
        throw SmtpError::because(
            QStringLiteral("la porta del server SMTP \"%1\" non è un numero valido")
                .arg(server.port));
    return port;
}

} // namespace

struct SmtpConnection::Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Handles() {
        // The multi handle holds the open connection: it says QUIT and closes it.
        if (multi)
            curl_multi_cleanup(multi);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

// The port is checked in the initialiser list, before any curl handle exists, so a bad port throws
// without touching libcurl.
SmtpConnection::SmtpConnection(SmtpServer server)
    : m_server(std::move(server)), m_port(portOf(m_server)),
      m_handles(std::make_unique<Handles>()) {
    ensureCurl();
    m_handles->easy = curl_easy_init();
    m_handles->multi = curl_multi_init();
    if (!m_handles->easy || !m_handles->multi)
        throw SmtpError::because(QStringLiteral("impossibile preparare la connessione"));
    // Options set here hold for every later exchange on this handle; the options of a single
    // exchange are set by noop and transaction.
    setConnectionOptions();
}

SmtpConnection::~SmtpConnection() = default;

void SmtpConnection::setConnectionOptions() {
    CURL* h = m_handles->easy;
    const QByteArray url = (m_server.implicitTls ? "smtps://" : "smtp://") +
                           m_server.host.toUtf8() + ':' + QByteArray::number(m_port);
    // libcurl copies every text option: the arrays may go.
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Never a plain-text login: without STARTTLS the server is not used.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_server.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, m_server.caFile.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, m_server.user.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, m_server.password.toUtf8().constData());
    // A refused recipient does not stop the message for the others.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
    // A stalled transfer (under one byte a second for the reply timeout) is given up.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kReplyTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The buffer lives in Handles as long as the easy handle does, because libcurl may write to it
    // on any failure.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_handles->errorBuffer);
    // The trace goes to the transcript only; nothing of it is printed or logged.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, traceConversation);
}

SmtpConnection::Exchange SmtpConnection::noop(SmtpTranscript& transcript) {
    CURL* h = m_handles->easy;
    // Clears what a previous transaction set, so that only NOOP goes out, over the connection left
    // open or, when none is open, over a new one with login.
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, nullptr);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 0L);
    return run(transcript);
}

SmtpConnection::Exchange SmtpConnection::transaction(const QByteArray& from,
                                                     const QList<QByteArray>& recipients,
                                                     const QByteArray& message,
                                                     SmtpTranscript& transcript, bool fresh) {
    // Owns the list as it grows; the easy handle only borrows it until run returns.
    List recipientList;
    for (const QByteArray& address : recipients) {
        curl_slist* grown = curl_slist_append(recipientList.get(), address.constData());
        if (!grown)
            throw SmtpError::because(QStringLiteral("memoria insufficiente"));
        // The pointer returned is the head of the grown list and includes the old nodes, so the
        // old pointer is released, not freed; when the append fails, the list stays owned and is
        // freed by the throw.
        recipientList.release();
        recipientList.reset(grown);
    }
    Upload upload{message};
    CURL* h = m_handles->easy;
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, ('<' + from + '>').constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipientList.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
    const Exchange exchange = run(transcript);
    // The recipient list and the upload die when this method returns, so the handle must not keep
    // pointers to them for the next exchange.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    return exchange;
}

// Runs the exchange set up on the easy handle to its end, pumping events meanwhile.
SmtpConnection::Exchange SmtpConnection::run(SmtpTranscript& transcript) {
    CURL* h = m_handles->easy;
    CURLM* multi = m_handles->multi;
    // Emptied so that failureText does not report a message left over from an earlier exchange.
    m_handles->errorBuffer[0] = '\0';
    // Points the trace at this exchange's transcript only; it is cleared below because the
    // transcript belongs to the caller.
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &transcript);
    curl_multi_add_handle(multi, h);
    QElapsedTimer sinceWait;
    sinceWait.start();
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK || !running)
            break;
        // Waits at most kWaitSliceMs (30 ms) for network activity, so the loop comes round at
        // least that often.
        curl_multi_poll(multi, nullptr, 0, kWaitSliceMs, nullptr);
        // whileWaiting runs at most once per 30 ms elapsed, however often activity wakes the poll.
        if (whileWaiting && sinceWait.elapsed() >= kWaitSliceMs) {
            whileWaiting();
            sinceWait.restart();
        }
    }
    // Stays a receive error when no DONE message arrives, as after a multi error, so the exchange
    // is then reported as failed.
    CURLcode result = CURLE_RECV_ERROR;
    int queued = 0;
    while (CURLMsg* done = curl_multi_info_read(multi, &queued)) {
        if (done->msg == CURLMSG_DONE)
            result = done->data.result;
    }
    curl_multi_remove_handle(multi, h);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, nullptr);

    Exchange exchange;
    long connects = 0;
    curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects);
    // NUM_CONNECTS counts the connections this exchange opened: 0 means it used the one left open.
    exchange.newConnection = connects > 0;
    exchange.succeeded = result == CURLE_OK;
    if (!exchange.succeeded)
        exchange.failure = failureText(result);
    return exchange;
}

QString SmtpConnection::failureText(int code) const {
    const QString where = m_server.host + u':' + QString::number(m_port);
    // Which port to try when the encryption the port stands for did not start.
    const QString portHint =
        m_server.implicitTls
            ? QStringLiteral("sulla porta %1 la connessione è cifrata dal primo byte (SSL/TLS): "
                             "se il provider indica STARTTLS, usa la porta 587")
                  .arg(m_port)
            : QStringLiteral("sulla porta %1 la connessione si cifra con STARTTLS: se il "
                             "provider indica SSL/TLS, usa la porta %2")
                  .arg(m_port)
                  .arg(SmtpServer::kImplicitTlsPort);
    switch (CURLcode(code)) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("il server SMTP %1 non ha accettato nome utente e password "
                              "dell'account")
            .arg(where);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("il server SMTP \"%1\" è sconosciuto").arg(m_server.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("il server SMTP %1 non accetta la connessione").arg(where);
    case CURLE_OPERATION_TIMEDOUT:
        // Timeouts and failed TLS handshakes carry portHint, which names the other kind of TLS and
        // its port.
        return QStringLiteral("il server SMTP %1 non ha risposto in tempo (%2)")
            .arg(where, portHint);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("il certificato del server SMTP %1 non è valido o non è "
                              "attendibile: connessione rifiutata")
            .arg(where);
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("il file dei certificati \"%1\" non è leggibile")
            .arg(m_server.caFile);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("la connessione cifrata (TLS) con il server SMTP %1 non è riuscita "
                              "(%2)")
            .arg(where, portHint);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("il server SMTP %1 non ha avviato la connessione cifrata "
                              "(STARTTLS) sulla porta %2, e senza cifratura l'account non "
                              "viene usato; verifica la porta indicata dal provider: 587 per "
                              "STARTTLS, %3 per SSL/TLS")
            .arg(where)
            .arg(m_port)
            .arg(SmtpServer::kImplicitTlsPort);
    default:
        // libcurl's own words: they name the server at most, never the password.
        return QStringLiteral("errore di comunicazione con il server SMTP %1 (%2)")
            .arg(where,
                 QString::fromUtf8(*m_handles->errorBuffer ? m_handles->errorBuffer
                                                           : curl_easy_strerror(CURLcode(code))));
    }
}
