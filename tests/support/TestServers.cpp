/*
 * Reads the test servers' addresses from environment variables that scripts/test exports. A server
 * counts as present exactly when its HOST variable is set; any other unset variable becomes an
 * empty string, and an unset port becomes 0 through toInt. firebirdCtl runs the server's control
 * script synchronously.
 */
#include "TestServers.h"

#include <QProcess>

namespace {

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

} // namespace

namespace TestServers {

bool underCi() {
    // Only the exact lowercase "true" counts; "1" or "TRUE" do not.
    return env("CI") == QLatin1String("true");
}

std::optional<Firebird> firebird() {
    if (env("ZELVANO_TEST_FB_HOST").isEmpty())
        return std::nullopt;
    return Firebird{env("ZELVANO_TEST_FB_HOST"), env("ZELVANO_TEST_FB_PORT").toInt(),
                    env("ZELVANO_TEST_FB_USER"), env("ZELVANO_TEST_FB_PASSWORD"),
                    env("ZELVANO_TEST_FB_DIR"), env("ZELVANO_TEST_FB_CTL")};
}

std::optional<Smtp> smtp() {
    if (env("ZELVANO_TEST_SMTP_HOST").isEmpty())
        return std::nullopt;
    // Smtp and Ftp read the same ZELVANO_TEST_CA_FILE.
    return Smtp{env("ZELVANO_TEST_SMTP_HOST"), env("ZELVANO_TEST_SMTP_PORT").toInt(),
                env("ZELVANO_TEST_SMTP_USER"), env("ZELVANO_TEST_SMTP_PASSWORD"),
                env("ZELVANO_TEST_SMTP_MAILDIR"), env("ZELVANO_TEST_CA_FILE"),
                env("ZELVANO_TEST_SMTP_STARTTLS_PORT").toInt(), env("ZELVANO_TEST_SMTP_CONTROL")};
}

std::optional<Ftp> ftp() {
    if (env("ZELVANO_TEST_FTP_HOST").isEmpty())
        return std::nullopt;
    return Ftp{env("ZELVANO_TEST_FTP_HOST"), env("ZELVANO_TEST_FTP_PORT").toInt(),
               env("ZELVANO_TEST_FTP_PLAIN_PORT").toInt(), env("ZELVANO_TEST_FTP_USER"),
               env("ZELVANO_TEST_FTP_PASSWORD"), env("ZELVANO_TEST_FTP_ROOT"),
               env("ZELVANO_TEST_CA_FILE")};
}

bool firebirdCtl(const Firebird& server, const QString& verb) {
    // QProcess::execute blocks until the script ends and returns -2 when it cannot start and -1
    // when it crashes, so both give false.
    return QProcess::execute(server.ctl, {verb}) == 0;
}

} // namespace TestServers
