#pragma once

#include <QString>
#include <QTemporaryFile>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One .xlsx workbook (Office Open XML) written with libxlsxwriter. The library writes
// a scratch file, which save() copies into place through QSaveFile, so a failure leaves no
// half-written workbook at the target. Rows go in increasing order, and within a row,
// cells in increasing column order: the sheets are streamed, not held in memory.
// Failures throw FileError with an Italian message.
class WorkbookFile {
public:
    explicit WorkbookFile(QString path);
    ~WorkbookFile();
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    // Appends a worksheet and makes it the one written to.
    void addSheet(const QString& name);
    // The cell's text; asText gives it the text number format ("@"), so a spreadsheet
    // program keeps it as typed (leading zeros, dates) even when it is edited.
    void writeText(int row, int column, const QString& text, bool asText);
    // A number cell, which a spreadsheet program can sum.
    void writeNumber(int row, int column, double value);
    void save();

    const QString& path() const { return m_path; }

private:
    [[noreturn]] void fail(const QString& reason) const;
    // Fails on the library's error code of writing a cell.
    void checkCell(int row, int column, int error) const;
    void copyIntoPlace() const;

    QString m_path;
    QTemporaryFile m_scratch;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_textFormat = nullptr;
};
