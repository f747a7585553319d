#pragma once

#include <QString>

#include <exception>

// Base of every failure the program reports to the operator. The message is the
// Italian text shown in the error box.
class AppError : public std::exception {
public:
    explicit AppError(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text to show for any failure: the Italian message of ours, or what a library said.
QString messageOf(const std::exception& error);

// A value that cannot be converted (e.g. a stored scrambled text that is not hexadecimal).
class ConversionError : public AppError {
public:
    using AppError::AppError;
};

// An operation abandoned on purpose (the operator answered No, a rule declined it): it ends
// the operation silently, without any message.
class OperationAborted : public AppError {
public:
    OperationAborted() : AppError(QString()) {}
};

// A file the program writes or reads could not be handled.
class FileError : public AppError {
public:
    using AppError::AppError;
};
