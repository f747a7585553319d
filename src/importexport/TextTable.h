#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table of texts addressed by column and row, both from 0; row 0 is the header row.
// What the workbook export reads, so that any screen table can be handed to it.
class TextTable {
public:
    virtual ~TextTable() = default;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    // Out-of-range cells read as empty text.
    virtual QString cell(int column, int row) const = 0;
};

// A table given as its rows of texts; the widest row sets the column count.
class TextRows : public TextTable {
public:
    explicit TextRows(QList<QStringList> rows);

    int columnCount() const override { return m_columns; }
    int rowCount() const override { return int(m_rows.size()); }
    QString cell(int column, int row) const override;

private:
    QList<QStringList> m_rows;
    int m_columns = 0;
};
