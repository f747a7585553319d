#include "SmtpSender.h"

#include <QElapsedTimer>
#include <QSet>
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// The message handed to libcurl piece by piece.
struct Upload {
    const QByteArray& bytes;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    const qsizetype n =
        std::min<qsizetype>(qsizetype(size * count), upload->bytes.size() - upload->offset);
    memcpy(buffer, upload->bytes.constData() + upload->offset, size_t(n));
    upload->offset += n;
    return size_t(n);
}

int traceConversation(CURL*, curl_infotype type, char* data, size_t size, void* userData) {
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN)
        return 0;
    auto* transcript = static_cast<SmtpTranscript*>(userData);
    const QByteArray text(data, qsizetype(size));
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (type == CURLINFO_HEADER_OUT)
            transcript->commandSent(line);
        else
            transcript->replyReceived(line);
    }
    return 0;
}

QString serverName(const SmtpServer& server) {
    return server.host + u':' + server.port;
}

QString failureText(CURLcode code, const SmtpServer& server, const char* errorBuffer) {
    const QString where = serverName(server);
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("il server SMTP %1 non ha accettato nome utente e password "
                              "dell'account")
            .arg(where);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("il server SMTP \"%1\" è sconosciuto").arg(server.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("il server SMTP %1 non accetta la connessione").arg(where);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("il server SMTP %1 non ha risposto in tempo").arg(where);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("il certificato del server SMTP %1 non è valido o non è "
                              "attendibile: connessione rifiutata")
            .arg(where);
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("il file dei certificati \"%1\" non è leggibile").arg(server.caFile);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("la connessione cifrata (TLS) con il server SMTP %1 non è "
                              "riuscita")
            .arg(where);
    default:
        // libcurl's own words: they name the server at most, never the password.
        return QStringLiteral("errore di comunicazione con il server SMTP %1 (%2)")
            .arg(where, QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(code)));
    }
}

SmtpError smtpError(const QString& detail, bool outcomeUnknown = false) {
    return SmtpError(QStringLiteral("Invio e-mail non riuscito: %1.").arg(detail), outcomeUnknown);
}

void ensureCurl() {
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (globalInit != CURLE_OK)
        throw smtpError(QStringLiteral("libreria di rete non disponibile"));
}

} // namespace

SmtpSender::SmtpSender(SmtpServer server) : m_server(std::move(server)) {}

bool SmtpSender::isEnvelopeAddress(const QString& address) {
    if (address.count(u'@') != 1 || address.startsWith(u'@') || address.endsWith(u'@'))
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u'<' || c == u'>' || c == u',')
            return false;
    }
    return true;
}

SmtpDelivery SmtpSender::send(const QString& envelopeFrom, const QStringList& recipients,
                              const QByteArray& message) const {
    bool portIsNumber = false;
    const int port = m_server.port.trimmed().toInt(&portIsNumber);
    if (!portIsNumber || port <= 0 || port > 65535)
        throw smtpError(QStringLiteral("la porta del server SMTP \"%1\" non è un numero valido")
                            .arg(m_server.port));
    if (!isEnvelopeAddress(envelopeFrom))
        throw smtpError(
            QStringLiteral("l'indirizzo del mittente \"%1\" non è valido").arg(envelopeFrom));

    SmtpDelivery delivery;
    QStringList envelope;
    for (const QString& address : recipients) {
        if (isEnvelopeAddress(address))
            envelope << address;
        else
            delivery.refused << SmtpTranscript::Refusal{
                address, QStringLiteral("indirizzo non utilizzabile per l'invio")};
    }
    if (envelope.isEmpty())
        return delivery;

    ensureCurl();
    Easy easy(curl_easy_init());
    Multi multi(curl_multi_init());
    if (!easy || !multi)
        throw smtpError(QStringLiteral("impossibile preparare la connessione"));
    List recipientList;
    for (const QString& address : envelope) {
        curl_slist* grown = curl_slist_append(recipientList.get(), address.toUtf8().constData());
        if (!grown)
            throw smtpError(QStringLiteral("memoria insufficiente"));
        recipientList.release();
        recipientList.reset(grown);
    }

    CURL* h = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SmtpTranscript transcript;
    Upload upload{message};
    const QByteArray url = "smtps://" + m_server.host.toUtf8() + ':' + QByteArray::number(port);
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    const QByteArray from = '<' + envelopeFrom.toUtf8() + '>';
    const QByteArray caFile = m_server.caFile.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipientList.get());
    // A refused recipient does not stop the message for the others.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
    // A stalled transfer (under one byte a second for the reply timeout) is given up.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kReplyTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // The trace goes to the transcript only; nothing of it is printed or logged.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, traceConversation);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &transcript);

    curl_multi_add_handle(multi.get(), h);
    QElapsedTimer sinceWait;
    sinceWait.start();
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (!running)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, kWaitSliceMs, nullptr);
        if (whileWaiting && sinceWait.elapsed() >= kWaitSliceMs) {
            whileWaiting();
            sinceWait.restart();
        }
    }
    CURLcode result = CURLE_RECV_ERROR;
    int queued = 0;
    while (CURLMsg* done = curl_multi_info_read(multi.get(), &queued)) {
        if (done->msg == CURLMSG_DONE)
            result = done->data.result;
    }
    curl_multi_remove_handle(multi.get(), h);

    const bool everyRecipientRefused = transcript.refusedRecipients().size() == envelope.size();
    if (result != CURLE_OK && !transcript.messageAccepted() &&
        transcript.messageRefusal().isEmpty() && !everyRecipientRefused)
        throw smtpError(failureText(result, m_server, errorBuffer), transcript.outcomeUnknown());

    delivery.refused += transcript.refusedRecipients();
    QSet<QString> refused;
    for (const SmtpTranscript::Refusal& r : transcript.refusedRecipients())
        refused.insert(r.address);
    for (const QString& address : envelope) {
        if (refused.contains(address))
            continue;
        if (transcript.messageRefusal().isEmpty())
            delivery.accepted << address;
        else
            delivery.refused << SmtpTranscript::Refusal{address, transcript.messageRefusal()};
    }
    return delivery;
}
