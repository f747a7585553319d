// Sending mail to the local SMTP test server (scripts/lib/servers.sh, variables
// ZELVANO_TEST_SMTP_*): the one-by-one send of 1,000 messages (one connection, TLS handshake
// and login for the run, the journal written as it goes) against a bare libcurl loop that
// sends the same messages over one reused connection; the quick send to 5,000 recipients
// against the bare loop's single message on a fresh connection.
#include "mail/BulkSend.h"
#include "mail/SendJournal.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <optional>

namespace {

// Runs during static initialisation, before any easy handle is created; the returned code is not
// checked.
const CURLcode kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT);

// The test server's account; without it the benchmark is skipped.
std::optional<SmtpServer> testServer(benchmark::State& state) {
    // Only the host variable is checked; the port, user, password and CA file are read as they
    // are, even when empty.
    if (qEnvironmentVariable("ZELVANO_TEST_SMTP_HOST").isEmpty()) {
        state.SkipWithError("the SMTP test server is not running (see scripts/servers/README.md)");
        return std::nullopt;
    }
    return SmtpServer{qEnvironmentVariable("ZELVANO_TEST_SMTP_HOST"),
                      qEnvironmentVariable("ZELVANO_TEST_SMTP_PORT"),
                      qEnvironmentVariable("ZELVANO_TEST_SMTP_USER"),
                      qEnvironmentVariable("ZELVANO_TEST_SMTP_PASSWORD"),
                      qEnvironmentVariable("ZELVANO_TEST_CA_FILE"),
                      true};
}

// This is the same address that BareCurl sends as MAIL_FROM.
const MailSender kSender{QStringLiteral("segreteria@zelva.example"), QStringLiteral("Segreteria")};

// A greeting plus 20 numbered paragraphs, with CRLF line ends; the last two fields are left empty.
MailContent content() {
    QString html = QStringLiteral("<p>Care colleghe, cari colleghi,</p>\r\n");
    for (int i = 0; i < 20; ++i)
        html +=
            QStringLiteral("<p>Riga %1 della circolare sull'assemblea sindacale di marzo.</p>\r\n")
                .arg(i);
    return {QStringLiteral("Assemblea sindacale"), html, {}, {}};
}

QStringList recipients(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("bench%1@example.org").arg(i);
    return out;
}

// libcurl read callback: copies up to size*count bytes from the QByteArray, starting at the stored
// offset, and advances the offset. At the end it returns 0, which ends the upload. For a
// 10,000-byte message and a 65,536-byte buffer, the first call returns 10,000 and the second
// returns 0.
size_t readBytes(char* buffer, size_t size, size_t count, void* data) {
    auto* source = static_cast<std::pair<const QByteArray*, qsizetype>*>(data);
    const qsizetype n =
        std::min<qsizetype>(qsizetype(size * count), source->first->size() - source->second);
    memcpy(buffer, source->first->constData() + source->second, size_t(n));
    source->second += n;
    return size_t(n);
}

// A bare libcurl easy handle on the test server: kept from one message to the next, it
// keeps its connection (a fresh one per message when asked).
class BareCurl {
public:
    BareCurl(const SmtpServer& s, bool freshConnection) : m_handle(curl_easy_init()) {
        // The smtps scheme means TLS starts on connect. libcurl copies string options, so the
        // temporary UTF-8 buffers can go right after each call.
        const QByteArray url = "smtps://" + s.host.toUtf8() + ':' + s.port.toUtf8();
        curl_easy_setopt(m_handle, CURLOPT_URL, url.constData());
        curl_easy_setopt(m_handle, CURLOPT_CAINFO, s.caFile.toUtf8().constData());
        curl_easy_setopt(m_handle, CURLOPT_USERNAME, s.user.toUtf8().constData());
        curl_easy_setopt(m_handle, CURLOPT_PASSWORD, s.password.toUtf8().constData());
        curl_easy_setopt(m_handle, CURLOPT_MAIL_FROM, "<segreteria@zelva.example>");
        curl_easy_setopt(m_handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_handle, CURLOPT_READFUNCTION, readBytes);
        // Together these two options make each perform open a new connection and close it
        // afterwards.
        curl_easy_setopt(m_handle, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
        curl_easy_setopt(m_handle, CURLOPT_FORBID_REUSE, freshConnection ? 1L : 0L);
    }
    ~BareCurl() { curl_easy_cleanup(m_handle); }

    bool send(const QStringList& to, const QByteArray& message) {
        // The recipient list and the read source are rebuilt for each message and belong to this
        // call only. The list is freed after the perform.
        curl_slist* rcpt = nullptr;
        for (const QString& address : to)
            rcpt = curl_slist_append(rcpt, address.toUtf8().constData());
        std::pair<const QByteArray*, qsizetype> source{&message, 0};
        curl_easy_setopt(m_handle, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(m_handle, CURLOPT_READDATA, &source);
        const CURLcode result = curl_easy_perform(m_handle);
        curl_slist_free_all(rcpt);
        return result == CURLE_OK;
    }

private:
    CURL* m_handle;
};

// Each iteration gets its own temporary folder and journal, plus a new connection with one
// explicit connect.
void BM_OneByOneSend(benchmark::State& state) {
    state.SetLabel("baseline BM_BareCurlLoop");
    const auto server = testServer(state);
    if (!server)
        return;
    const MailContent mail = content();
    const MimeMessage message(kSender, mail);
    for (auto _ : state) {
        QTemporaryDir folder;
        SendJournal journal = SendJournal::start(folder.path(), "bench", 1, mail.subject,
                                                 recipients(int(state.range(0))));
        SmtpSender smtp(*server);
        smtp.connect();
        BulkSend::oneByOne(smtp, kSender, message, journal, {});
        // Fails the run if any address was left untried or the sent count differs from the
        // argument.
        if (!journal.untried().isEmpty() ||
            journal.addresses(SendJournal::Outcome::Sent).size() != state.range(0))
            state.SkipWithError("not every message was delivered");
    }
    // Items equal iterations times recipients, for example 3 × 1000 = 3000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareCurlLoop(benchmark::State& state) {
    const auto server = testServer(state);
    if (!server)
        return;
    const MimeMessage message(kSender, content());
    const QStringList to = recipients(int(state.range(0)));
    for (auto _ : state) {
        // One handle per iteration, reused for all its sends, so there is one connection per
        // iteration.
        BareCurl curl(*server, false);
        for (const QString& address : to) {
            // Rendering with the current time happens inside the loop, so the baseline pays for
            // rendering each message, one recipient at a time.
            if (!curl.send({address}, message.render(QDateTime::currentDateTime())))
                state.SkipWithError("a bare send failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QuickSend(benchmark::State& state) {
    state.SetLabel("baseline BM_BareSingleMessage");
    const auto server = testServer(state);
    if (!server)
        return;
    const QStringList to = recipients(int(state.range(0)));
    const MimeMessage message(kSender, content());
    for (auto _ : state) {
        // Unlike BM_OneByOneSend, there is no explicit connect() before BulkSend::quick.
        SmtpSender smtp(*server);
        const SmtpOutcome outcome = BulkSend::quick(smtp, kSender, message, to);
        // Success means every address in the list is among those delivered.
        if (outcome.delivered.size() != to.size())
            state.SkipWithError("not every recipient was accepted");
    }
}

void BM_BareSingleMessage(benchmark::State& state) {
    const auto server = testServer(state);
    if (!server)
        return;
    const MimeMessage message(kSender, content());
    for (auto _ : state) {
        // A fresh-connection handle per iteration, so each single message pays for its own
        // handshake and login.
        BareCurl curl(*server, true);
        if (!curl.send({QStringLiteral("bench@example.org")},
                       message.render(QDateTime::currentDateTime())))
            state.SkipWithError("a bare send failed");
    }
}

} // namespace

// The one-by-one send and its reference, one after the other in the same run.
BENCHMARK(BM_OneByOneSend)->Arg(1000)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BareCurlLoop)->Arg(1000)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
// A single message to 5,000 recipients, timed in wall-clock milliseconds.
BENCHMARK(BM_QuickSend)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSingleMessage)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Unlike the import benchmark, no QCoreApplication is created here.
BENCHMARK_MAIN();
