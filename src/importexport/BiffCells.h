#pragma once

#include "SpreadsheetValues.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// What the cell values of an .xls workbook's first worksheet need besides what FreeXL
// gives: the results formulas had when the workbook was last saved (FreeXL leaves formula
// cells empty), and the number format of each number cell, so that "00000" keeps a
// postcode's zeros. Read from the workbook stream (BIFF5 or BIFF8) of the compound file.
class BiffCells {
public:
    // The cells of the first worksheet of the workbook stream. A record cut short or out of
    // place ends the reading there; what was read before stays.
    explicit BiffCells(const QByteArray& workbookStream);

    static quint32 key(unsigned row, unsigned column) { return (row << 16) | (column & 0xFFFF); }

    // The text of a formula's last result as the grid shows values, when the cell holds a
    // formula.
    const QString* formulaText(unsigned row, unsigned column) const;
    // The format of the number cell there (none when it is no number).
    SpreadsheetValues::CellFormat numberFormat(unsigned row, unsigned column) const;

private:
    void readGlobals(const QByteArray& stream);
    void readSheet(const QByteArray& stream, qsizetype offset);
    void addNumber(unsigned row, unsigned column, unsigned xf);
    QString formulaResultText(const char* result, unsigned xf) const;
    SpreadsheetValues::CellFormat formatOfXf(unsigned xf) const;

    bool m_biff8 = true;
    bool m_date1904 = false;
    qsizetype m_firstSheet = -1;
    QHash<int, QString> m_formatCodes;    // number format id -> code
    std::vector<int> m_xfFormats;         // XF index -> number format id
    QHash<quint32, unsigned> m_numberXfs; // number cells that are not General
    QHash<quint32, QString> m_formulaTexts;
};
