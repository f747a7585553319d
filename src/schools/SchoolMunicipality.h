#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;

// The municipality of a school: which ones the "Comune..." menu offers and which names the
// column SCU.COMUNE can hold.
namespace SchoolMunicipality {

// The width of SCU.COMUNE in the main database.
constexpr qsizetype kColumnWidth = 30;

// Names of the municipalities of a province that exist on the given day (the municipalities
// database keeps every one since the unification, ceased ones included), as stored.
QStringList currentNames(Connection& comuni, const QString& province, const QDate& day);

// Why the name cannot be stored in SCU.COMUNE (too long, or letters outside the main
// database's code page, Windows-1252) and what to do instead, as the end of a sentence
// that begins with the name; empty when it can.
QString whyNotStorable(const QString& name);

} // namespace SchoolMunicipality
