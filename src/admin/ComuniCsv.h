#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// One row of comuni.csv: a municipality or foreign country with its cadastral code.
struct ComuneRow {
    QString comune;
    QString codcom;
    QString prov;
    QString cap;
    QString pretel;
    QString nazione;
    QString attivo;
    QDate dataInizio; // a start date given as a year alone means 1 January of that year
    QDate dataFine;   // invalid while the code is still valid
};

// Parses the shipped municipalities file (UTF-8, ";"-separated, one header line).
// Throws AppError naming the line of a malformed row.
QVector<ComuneRow> parseComuniCsv(const QByteArray& utf8);
