// The import's conversions of the national file's cells: any text gives a date or none, a
// paying flag or none, a sex or none, a postcode, a key, and a verdict on whether it fits a
// column, without a crash and with the properties the import relies on.
#include "common/Windows1252.h"
#include "data/ColumnKinds.h"
#include "importexport/ColumnFit.h"
#include "importexport/CsvReader.h"
#include "importexport/ImportTextFile.h"
#include "importexport/NationalValues.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void checkCell(QStringView text) {
    using namespace NationalValues;
    const CellReading<QDate> date = dateText(text);
    check(!date.value || (date.understood && date.value->isValid()));
    check(!text.trimmed().isEmpty() || (date.understood && !date.value));

    const CellReading<QString> paying = payingText(text);
    check(!paying.value || *paying.value == u"SI" || *paying.value == u"NO");

    const std::optional<QString> sex = sexOfCode(text);
    check(!sex || *sex == u"M" || *sex == u"F");

    const QString postcode = postcodeText(text);
    check(postcode.size() >= text.trimmed().size());

    const QString key = codeKey(text);
    check(key == codeKey(key)); // a key is its own key
    check(!looksLikeFiscalCode(text) || key.size() == 16 || key.size() == 11);

    // A text that fits a WIN1252 column is one Windows-1252 holds, no longer than the column
    // but for trailing blanks.
    for (const ColumnInfo& column : {ColumnInfo(ColumnKind::Plain, 2, QStringLiteral("WIN1252")),
                                     ColumnInfo(ColumnKind::Plain, 50, QStringLiteral("WIN1252")),
                                     ColumnInfo(ColumnKind::Plain, 5, QStringLiteral("UTF8"))}) {
        const bool fits = ColumnFit::whyNotStorable(column, text).isEmpty();
        if (fits && column.charset == u"WIN1252") {
            check(firstOutsideWindows1252(text) < 0);
            QStringView kept = text;
            while (kept.size() > column.length && kept.endsWith(u' '))
                kept.chop(1);
            check(kept.size() <= column.length);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    // Valid UTF-8 is read as UTF-8, and nothing of it is lost.
    if (isUtf8Text(bytes) && !bytes.startsWith("\xEF\xBB\xBF"))
        check(QString::fromUtf8(bytes).toUtf8() == bytes);
    const QString text = decodeImportText(bytes.toByteArray());
    checkCell(text);

    // The same cells in a national file's row: the member's values and their check.
    const GridTable grid = readCsvBytes(bytes);
    for (int row = 1; row < std::min(grid.rowCount(), 4); ++row) {
        const NationalValues::MemberValues values =
            NationalValues::updateValues(grid, row, QString());
        ColumnKinds::TableColumns columns;
        for (auto it = values.params.cbegin(); it != values.params.cend(); ++it)
            columns.insert(it.key(), ColumnInfo(ColumnKind::Plain, 10, QStringLiteral("WIN1252")));
        for (const ColumnFit::Misfit& misfit : ColumnFit::misfits(values.params, columns))
            check(!misfit.reason.isEmpty() && values.params.contains(misfit.column));
        for (int column = 0; column < std::min(grid.columnCount(), 22); ++column)
            checkCell(grid.cellView(column, row));
    }
    return 0;
}
