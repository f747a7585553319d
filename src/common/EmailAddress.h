#pragma once

#include <QString>

// The formal check of an e-mail address used everywhere in the program (the member card,
// the lower-casing of addresses, the mail composer). A valid address has one "@" between
// a non-empty local part and a domain of at least five characters with a dot that is not
// among its last two characters; it holds no "..", ".@" and does not begin with "." or
// "@"; every character is a letter A-Z/a-z, a digit, "_", "-", "." or "+". Letters keep
// their case and nothing is trimmed.
bool IsValidEmail(const QString& address);
