#pragma once

#include <QString>
#include <optional>

// Addresses and accounts of the test servers that scripts/test starts and exports.
// A test that needs a server calls the matching ZELVANO_REQUIRE_* macro: without the
// server it skips with a clear message, except under CI (CI=true), where it fails.
namespace TestServers {

struct Firebird {
    QString host;
    int port = 3050;
    QString user;
    QString password;
    QString dir; // folder owned by the server's account, for test databases
    QString ctl; // control script: "kill" / "start" / "stop"
};

struct Smtp {
    QString host;
    int port = 0; // TLS from the first byte
    QString user;
    QString password;
    QString mailDir;
    QString caFile;
    int starttlsPort = 0; // plain, STARTTLS required before the login
    QString control;      // the JSON file that steers the server (scripts/servers/README.md)
};

struct Ftp {
    QString host;
    int port = 0;      // offers explicit TLS
    int plainPort = 0; // no TLS at all
    QString user;
    QString password;
    QString root;
    QString caFile;
};

std::optional<Firebird> firebird();
std::optional<Smtp> smtp();
std::optional<Ftp> ftp();

bool underCi();
// Runs the Firebird control script with the given verb; true on success.
bool firebirdCtl(const Firebird& server, const QString& verb);

} // namespace TestServers

// Skips or fails the test (see above) when the server in var, a std::optional, is missing.
#define ZELVANO_SERVER_PRESENT(var, name)                                                          \
    do {                                                                                           \
        if (!var) {                                                                                \
            if (TestServers::underCi())                                                            \
                QFAIL("the " name " test server is missing (start it with scripts/test)");         \
            QSKIP("the " name " test server is not running (start it with scripts/test)");         \
        }                                                                                          \
    } while (false)

// Declares var with the server's addresses.
#define ZELVANO_REQUIRE_SERVER(var, kind, name)                                                    \
    const auto var = TestServers::kind();                                                          \
    ZELVANO_SERVER_PRESENT(var, name)

// Stores the server's addresses in an existing std::optional, e.g. a fixture member.
#define ZELVANO_REQUIRE_SERVER_INTO(var, kind, name)                                               \
    var = TestServers::kind();                                                                     \
    ZELVANO_SERVER_PRESENT(var, name)
