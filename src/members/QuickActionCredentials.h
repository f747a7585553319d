#pragma once

#include <QString>

// The member's web-portal credentials: decimal digits only, at most 8 characters each.
namespace QuickActionCredentials {

// Upper bounds (exclusive) of the random numbers drawn for the user name and the password.
inline constexpr int kUserNameRange = 10'000'000;
inline constexpr int kPasswordRange = 1'000'000'000;

// The member's ID followed by the drawn number, cut to 8 characters.
QString userName(qint64 memberId, int drawn);
// The drawn number, cut to 8 characters.
QString password(int drawn);

// New credentials from the system's secure generator: they are passwords, so they must be
// neither repeatable nor guessable from the clock.
QString newUserName(qint64 memberId);
QString newPassword();

} // namespace QuickActionCredentials
