// Sending mail to the local SMTP test server (scripts/lib/servers.sh, variables
// ZELVANO_TEST_SMTP_*): the one-by-one send of 1,000 messages (a connection, TLS handshake
// and login per message, the journal written as it goes) against a bare libcurl loop that
// sends the same messages with a connection per message; the quick send to 5,000 recipients
// against the bare loop's single message.
#include "mail/BulkSend.h"
#include "mail/SendJournal.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <optional>

namespace {

const CURLcode kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT);

// The test server's account; without it the benchmark is skipped.
std::optional<SmtpServer> testServer(benchmark::State& state) {
    if (qEnvironmentVariable("ZELVANO_TEST_SMTP_HOST").isEmpty()) {
        state.SkipWithError("the SMTP test server is not running (see scripts/servers/README.md)");
        return std::nullopt;
    }
    return SmtpServer{qEnvironmentVariable("ZELVANO_TEST_SMTP_HOST"),
                      qEnvironmentVariable("ZELVANO_TEST_SMTP_PORT"),
                      qEnvironmentVariable("ZELVANO_TEST_SMTP_USER"),
                      qEnvironmentVariable("ZELVANO_TEST_SMTP_PASSWORD"),
                      qEnvironmentVariable("ZELVANO_TEST_CA_FILE")};
}

const MailSender kSender{QStringLiteral("segreteria@zelva.example"), QStringLiteral("Segreteria")};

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

size_t readBytes(char* buffer, size_t size, size_t count, void* data) {
    auto* source = static_cast<std::pair<const QByteArray*, qsizetype>*>(data);
    const qsizetype n =
        std::min<qsizetype>(qsizetype(size * count), source->first->size() - source->second);
    memcpy(buffer, source->first->constData() + source->second, size_t(n));
    source->second += n;
    return size_t(n);
}

// One message over a fresh connection with libcurl's easy interface and nothing else.
bool bareSend(const SmtpServer& s, const QStringList& to, const QByteArray& message) {
    CURL* h = curl_easy_init();
    const QByteArray url = "smtps://" + s.host.toUtf8() + ':' + s.port.toUtf8();
    const QByteArray user = s.user.toUtf8(), password = s.password.toUtf8(), ca = s.caFile.toUtf8();
    curl_slist* rcpt = nullptr;
    for (const QString& address : to)
        rcpt = curl_slist_append(rcpt, address.toUtf8().constData());
    std::pair<const QByteArray*, qsizetype> source{&message, 0};
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, "<segreteria@zelva.example>");
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readBytes);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    const CURLcode result = curl_easy_perform(h);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(h);
    return result == CURLE_OK;
}

void BM_OneByOneSend(benchmark::State& state) {
    const auto server = testServer(state);
    if (!server)
        return;
    const MailContent mail = content();
    for (auto _ : state) {
        QTemporaryDir folder;
        SendJournal journal = SendJournal::start(folder.path(), "bench", 1, mail.subject,
                                                 recipients(int(state.range(0))));
        BulkSend::oneByOne(*server, kSender, mail, journal, {});
        if (!journal.untried().isEmpty() ||
            journal.addresses(SendJournal::Outcome::Sent).size() != state.range(0))
            state.SkipWithError("not every message was delivered");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareCurlLoop(benchmark::State& state) {
    const auto server = testServer(state);
    if (!server)
        return;
    const MimeMessage message(kSender, content());
    const QStringList to = recipients(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& address : to) {
            if (!bareSend(*server, {address}, message.render(QDateTime::currentDateTime())))
                state.SkipWithError("a bare send failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QuickSend(benchmark::State& state) {
    const auto server = testServer(state);
    if (!server)
        return;
    const QStringList to = recipients(int(state.range(0)));
    for (auto _ : state) {
        const SmtpDelivery d = BulkSend::quick(*server, kSender, content(), to, {});
        if (d.accepted.size() != to.size())
            state.SkipWithError("not every recipient was accepted");
    }
}

void BM_BareSingleMessage(benchmark::State& state) {
    const auto server = testServer(state);
    if (!server)
        return;
    const MimeMessage message(kSender, content());
    for (auto _ : state) {
        if (!bareSend(*server, {QStringLiteral("bench@example.org")},
                      message.render(QDateTime::currentDateTime())))
            state.SkipWithError("a bare send failed");
    }
}

} // namespace

BENCHMARK(BM_OneByOneSend)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BareCurlLoop)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_QuickSend)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSingleMessage)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
