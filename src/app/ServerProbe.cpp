/*
 * Checks whether a database server is reachable by having libcurl open only the TCP connection to
 * host:port within the timeout, bypassing every proxy; the answer is whether that connect
 * succeeded.
 */
#include "ServerProbe.h"

#include <curl/curl.h>

bool isServerReachable(const QString& host, int port, int timeoutMs) {
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    // Only the TCP connection is made; no protocol is spoken.
    const QByteArray url = QStringLiteral("http://%1:%2/").arg(host).arg(port).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    // Going through a proxy would test the proxy instead of the server.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Every failure gives false, whether the connection is refused, the host is unknown or the
    // timeout runs out.
    return rc == CURLE_OK;
}
