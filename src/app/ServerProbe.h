#pragma once

#include <QString>

// Whether a TCP connection to host:port opens within the timeout (the database server's
// reachability, checked before a remote login).
bool isServerReachable(const QString& host, int port, int timeoutMs = 3000);
