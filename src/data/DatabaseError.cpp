/*
 * Turns Qt SQL errors into the program's exceptions: ConnectionLostError when the error shows that
 * a working attachment went away, DatabaseError otherwise, with the database's and driver's texts
 * joined as the message.
 */
#include "DatabaseError.h"

#include <QSqlError>

namespace {

// Either text alone when the other is empty; both are joined database text first, on two lines;
// both empty give an empty message.
QString messageOf(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (db.isEmpty())
        return driver;
    return driver.isEmpty() ? db : db + u'\n' + driver;
}

} // namespace

// Example: code -902 with text "Error writing data to the connection" counts as lost; -902 for a
// wrong password does not.
bool DatabaseError::isConnectionLoss(const QSqlError& error) {
    if (error.nativeErrorCode().toInt() != kNetworkOrShutdown)
        return false;
    // -902 also covers refused logins and missing files: only network and shutdown
    // failures mean an attachment that was working is gone.
    static const char* const kSigns[] = {"connection", "network", "shutdown", "net read",
                                         "net write", "connection lost"};
    const QString text = error.databaseText();
    for (const char* sign : kSigns) {
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void DatabaseError::raise(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt();
    if (isConnectionLoss(error))
        throw ConnectionLostError(messageOf(error), code);
    throw DatabaseError(messageOf(error), code);
}
