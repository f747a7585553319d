#pragma once

// The embedded Firebird engine keeps its lock files in /tmp/firebird. A desktop user who
// cannot write there gets a private lock folder through FIREBIRD_LOCK; call this before the
// first connection.
void prepareEmbeddedEngine();
