#pragma once

#include <QByteArray>
#include <QStringList>

// The entry names of a name listing (NLST) as the server sent it, without "." and "..".
QStringList namesOfListing(const QByteArray& listing);
