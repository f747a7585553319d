/*
 * Wraps a libxlsxwriter workbook that is written to a scratch file under the temporary folder and
 * copied to its target path only on save. The constructor creates the scratch file and the text
 * cell format. After addSheet, each write goes to the newest sheet. writeText and writeNumber turn
 * library errors into FileError, and save closes the workbook and copies it into place.
 */
#include "WorkbookFile.h"

#include "common/AppError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace {

// The spreadsheet formats' own number format "@" (text).
constexpr uint8_t kBuiltInTextFormat = 49;

} // namespace

WorkbookFile::WorkbookFile(QString path)
    : m_path(std::move(path)),
      m_scratch(QDir::tempPath() + QStringLiteral("/zelvano-XXXXXX.xlsx")) {
    if (!m_scratch.open())
        fail(m_scratch.errorString());
    m_scratch.close(); // the library writes it by name
    const QByteArray scratchName = QFile::encodeName(m_scratch.fileName());
    QByteArray tempFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // In constant-memory mode the library writes each row out once a later row is started, so
    // cells must be written row by row in increasing order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempFolder.data();
    m_workbook = workbook_new_opt(scratchName.constData(), &options);
    if (!m_workbook)
        fail(QStringLiteral("memoria insufficiente"));
    m_textFormat = workbook_add_format(m_workbook);
    // Cells written with this format carry the text number format, so the spreadsheet keeps them
    // as typed text.
    format_set_num_format_index(m_textFormat, kBuiltInTextFormat);
}

WorkbookFile::~WorkbookFile() {
    if (m_workbook)
        workbook_close(m_workbook); // abandoned: only the scratch file is written
}

void WorkbookFile::fail(const QString& reason) const {
    throw FileError(
        QStringLiteral("Impossibile salvare la cartella di lavoro \"%1\": %2").arg(m_path, reason));
}

void WorkbookFile::addSheet(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    if (workbook_validate_sheet_name(m_workbook, utf8.constData()) != LXW_NO_ERROR)
        fail(QStringLiteral("il nome di foglio \"%1\" non è valido").arg(name));
    // The newest sheet becomes the target of every following write.
    m_sheet = workbook_add_worksheet(m_workbook, utf8.constData());
    if (!m_sheet)
        fail(QStringLiteral("il foglio \"%1\" non può essere aggiunto").arg(name));
}

void WorkbookFile::writeText(int row, int column, const QString& text, bool asText) {
    checkCell(row, column,
              worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                     text.toUtf8().constData(), asText ? m_textFormat : nullptr));
}

void WorkbookFile::writeNumber(int row, int column, double value) {
    checkCell(row, column,
              worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr));
}

void WorkbookFile::checkCell(int row, int column, int error) const {
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        fail(QStringLiteral("la riga %1, colonna %2 supera i 32.767 caratteri di una cella")
                 .arg(row + 1)
                 .arg(column + 1));
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        fail(QStringLiteral("la riga %1, colonna %2 è oltre i limiti di un foglio")
                 .arg(row + 1)
                 .arg(column + 1));
    if (error != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

void WorkbookFile::save() {
    const lxw_error error = workbook_close(m_workbook);
    // Cleared before the error check, so the destructor never closes the workbook a second time.
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(error)));
    copyIntoPlace();
}

void WorkbookFile::copyIntoPlace() const {
    QFile scratch(m_scratch.fileName());
    if (!scratch.open(QIODevice::ReadOnly))
        fail(scratch.errorString());
    // The target is replaced only by commit, so a failed copy leaves any earlier file at the path
    // as it was.
    QSaveFile target(m_path);
    if (!target.open(QIODevice::WriteOnly))
        fail(target.errorString());
    constexpr qint64 kChunk = 1 << 20;
    while (!scratch.atEnd()) {
        const QByteArray chunk = scratch.read(kChunk);
        // An empty chunk before the end means the scratch file could not be read.
        if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            fail(chunk.isEmpty() ? scratch.errorString() : target.errorString());
    }
    if (!target.commit())
        fail(target.errorString());
}
