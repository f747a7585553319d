/*
 * Reads a statement's rows through the Firebird C client with no Qt layer, to give the lower bound
 * that the Qt-based fetches are compared with. The constructor builds a database parameter block
 * and attaches. fetchAll runs each statement in its own transaction, sizes one descriptor to the
 * result's columns and points each column at its own buffer. It then adds up rows and value bytes
 * while fetching. A scope guard frees the statement and commits however fetchAll leaves, and every
 * client call is followed by check.
 */
#include "FirebirdClientFetch.h"

#include "data/EmbeddedEngine.h"

#include <QScopeGuard>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Throws the client's message when status holds an error.
void check(const ISC_STATUS_ARRAY status) {
    // An error vector begins with 1 followed by a nonzero code; anything else counts as success.
    if (status[0] != 1 || status[1] == 0)
        return;
    std::string message;
    char line[512];
    const ISC_STATUS* vector = status;
    // fb_interpret moves vector forward one message at a time; the messages are joined with "; ".
    while (fb_interpret(line, sizeof line, &vector) > 0) {
        if (!message.empty())
            message += "; ";
        message += line;
    }
    throw std::runtime_error(message);
}

void addParameter(std::string& dpb, char tag, const QByteArray& value) {
    dpb += tag;
    // Each parameter is a tag, a one-byte length and the bytes, so a value must be at most 255
    // bytes.
    dpb += char(value.size());
    dpb.append(value.constData(), size_t(value.size()));
}

struct SqldaFree {
    void operator()(XSQLDA* sqlda) const { std::free(sqlda); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaFree>;

Sqlda newSqlda(short columns) {
    // XSQLDA_LENGTH covers the header plus columns XSQLVARs. calloc zeroes them all, and SqldaFree
    // releases them with the matching free.
    Sqlda sqlda(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns))));
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = columns;
    return sqlda;
}

qint64 rawBytes(const XSQLVAR& var) {
    switch (var.sqltype & ~1) {
    case SQL_VARYING:
        // A VARCHAR's buffer begins with its length as a short, followed by the text.
        return *reinterpret_cast<const short*>(var.sqldata);
    case SQL_TEXT: {
        qint64 length = var.sqllen;
        // A CHAR(10) holding "ROSSI" and five blanks counts 5 bytes.
        while (length > 0 && var.sqldata[length - 1] == ' ')
            --length;
        return length;
    }
    default:
        return var.sqllen;
    }
}

} // namespace

FirebirdClientFetch::FirebirdClientFetch(const DatabaseTarget& target) {
    if (target.isEmbedded())
        prepareEmbeddedEngine();
    // The same character set as the program's connections, so texts arrive as they do there.
    std::string dpb(1, char(isc_dpb_version1));
    addParameter(dpb, isc_dpb_user_name, target.user.toUtf8());
    if (!target.password.isEmpty())
        addParameter(dpb, isc_dpb_password, target.password.toUtf8());
    addParameter(dpb, isc_dpb_lc_ctype, "UTF8");
    const QByteArray database = target.databaseText().toUtf8();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, database.constData(), &m_db, short(dpb.size()), dpb.data());
    check(status);
}

FirebirdClientFetch::~FirebirdClientFetch() {
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &m_db);
}

FirebirdClientFetch::Result FirebirdClientFetch::fetchAll(const QString& statement) {
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    isc_start_transaction(status, &transaction, 1, &m_db, 0, nullptr);
    check(status);
    isc_stmt_handle handle = 0;
    // The statement is dropped before its transaction is committed; each step is skipped when its
    // handle was never allocated.
    const auto release = qScopeGuard([&] {
        ISC_STATUS_ARRAY ignored;
        if (handle)
            isc_dsql_free_statement(ignored, &handle, DSQL_drop);
        if (transaction)
            isc_commit_transaction(ignored, &transaction);
    });
    isc_dsql_allocate_statement(status, &m_db, &handle);
    check(status);

    Sqlda out = newSqlda(1);
    const QByteArray sql = statement.toUtf8();
    // The statement is prepared into a one-column descriptor. For a 30-column SELECT *, sqld comes
    // back as 30 > sqln 1, so a 30-column descriptor is allocated and described again.
    isc_dsql_prepare(status, &transaction, &handle, 0, sql.constData(), SQL_DIALECT_V6, out.get());
    check(status);
    if (out->sqld > out->sqln) {
        out = newSqlda(out->sqld);
        isc_dsql_describe(status, &handle, SQL_DIALECT_V6, out.get());
        check(status);
    }
    // One buffer for every value of a row, each with its NULL flag.
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nullFlags(size_t(out->sqld), 0);
    for (short i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        // The low bit of sqltype marks a nullable column, so it is masked off before comparing.
        const bool varying = (var.sqltype & ~1) == SQL_VARYING;
        // A VARYING column needs two more bytes for its length prefix.
        buffers[size_t(i)].resize(size_t(var.sqllen) + (varying ? sizeof(short) : 0));
        var.sqldata = buffers[size_t(i)].data();
        var.sqlind = &nullFlags[size_t(i)];
    }

    isc_dsql_execute(status, &transaction, &handle, SQL_DIALECT_V6, nullptr);
    check(status);
    Result result;
    ISC_STATUS fetched = 0;
    while ((fetched = isc_dsql_fetch(status, &handle, SQL_DIALECT_V6, out.get())) == 0) {
        ++result.rows;
        for (short i = 0; i < out->sqld; ++i) {
            // A negative indicator means NULL, which adds no bytes.
            if (nullFlags[size_t(i)] >= 0)
                result.bytes += rawBytes(out->sqlvar[i]);
        }
    }
    // The fetch returns 0 for a row and 100 at the end; any other value means an error, which
    // check turns into an exception.
    if (fetched != 100) // 100: no more rows
        check(status);
    return result;
}
