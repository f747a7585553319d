#pragma once

#include "data/DatabaseTarget.h"

#include <QString>
#include <ibase.h>

// One attachment through the Firebird client's own C API, the physical limit of reading a
// statement: the rows are fetched into fixed buffers described once, with no QVariant and
// no Qt SQL. Throws std::runtime_error with the client's message on any failure.
class FirebirdClientFetch {
public:
    explicit FirebirdClientFetch(const DatabaseTarget& target);
    ~FirebirdClientFetch();
    FirebirdClientFetch(const FirebirdClientFetch&) = delete;
    FirebirdClientFetch& operator=(const FirebirdClientFetch&) = delete;

    struct Result {
        long rows = 0;
        // The raw size of the values: a text's bytes (a CHAR's without its trailing
        // blanks), a number's or a date's own width; nothing for a NULL.
        qint64 bytes = 0;
    };
    // Runs statement in a transaction of its own and reads every row.
    Result fetchAll(const QString& statement);

private:
    isc_db_handle m_db = 0;
};
