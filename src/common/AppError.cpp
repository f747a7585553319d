/*
 * Keeps a UTF-8 copy of the message for what(), and picks the message text to show for any
 * exception.
 */
#include "AppError.h"

AppError::AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString messageOf(const std::exception& error) {
    const auto* appError = dynamic_cast<const AppError*>(&error);
    return appError ? appError->message() : QString::fromUtf8(error.what());
}
