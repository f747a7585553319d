/*
 * Exports a rendered report to an .xlsx file through libxlsxwriter, writing to a temporary path
 * handed over by writeThroughTemporary. XlsxWriter first collects every text's left-edge key over
 * all pages as the sheet's columns. It then walks the pages in order, turning each TextRow into
 * one sheet row and putting each text in the column of its key; texts in the same cell are joined
 * with spaces. Images are anchored page by page, and a page break is set at the first row of each
 * page after the first. Cells are buffered and written only after column widths are set. write
 * closes the workbook itself; the destructor closes it only when write did not get that far.
 */
#include "ExportSupport.h"
#include "ReportExport.h"
#include "TextRows.h"
#include "ValueFormat.h"
#include "common/AppError.h"
#include "data/VariantCompare.h"

#include <QBuffer>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <xlsxwriter.h>

namespace ReportExport {

namespace {

constexpr double kMmPerCharacter = 1.9; // the width of "0" in the default font
// 72 points per inch over 25.4 millimetres per inch.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr int kMaxPageBreaks = 1023; // what the format allows
constexpr int kMaxCellText = 32767;  // characters a cell holds

// One sheet cell: the joined text, the first text placed in it (its source object gives the format
// and its value the number or date), and how many texts were joined.
struct Cell {
    QString text;
    const Primitive* first = nullptr;
    int texts = 0;
};

// "B12"
QString cellName(int row, int column) {
    // Bijective base 26: column 25 gives "Z". Column 26 gives "AA": c=27 gives 'A', then c=1 gives
    // 'A'. Row 11, column 1 gives "B12".
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool isDateValue(const QVariant& value) {
    const int type = value.metaType().id();
    // The spreadsheet's dates start in 1900; earlier ones stay text.
    return (type == QMetaType::QDate && value.toDate().year() >= 1900) ||
           (type == QMetaType::QDateTime && value.toDateTime().date().year() >= 1900);
}

lxw_datetime spreadsheetDate(const QVariant& value) {
    // A QDate becomes its start of day, so the time parts are zero.
    const QDateTime at = value.metaType().id() == QMetaType::QDate ? value.toDate().startOfDay()
                                                                   : value.toDateTime();
    // Milliseconds become a fraction of the second.
    return lxw_datetime{at.date().year(),   at.date().month(),
                        at.date().day(),    at.time().hour(),
                        at.time().minute(), at.time().second() + at.time().msec() / 1000.0};
}

class XlsxWriter {
public:
    XlsxWriter(const RenderedReport& report, const QString& path)
        : m_report(report), m_book(workbook_new(path.toUtf8().constData())) {
        if (!m_book)
            throw FileError(QStringLiteral("Impossibile creare il file \"%1\".").arg(path));
        // All pages go to a single worksheet named "Report".
        m_sheet = workbook_add_worksheet(m_book, "Report");
    }
    // Closing is what writes the file. Here it happens only if write did not already take m_book,
    // and any error is ignored.
    ~XlsxWriter() {
        if (m_book)
            workbook_close(m_book);
    }

    Notes write(const QString& path, const Progress& progress);

private:
    void collectColumns();
    lxw_format* formatOf(const ReportObject& object, const QString& numberFormat = {});
    const QString& numberFormatOf(const Primitive& text);
    void writeCell(int row, int column, const Cell& cell, Notes& notes);
    void writeImages(const RenderedPage& page, int firstRow, const std::vector<TextRow>& rows);
    void check(lxw_error error) const;

    const RenderedReport& m_report;
    lxw_workbook* m_book;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<int> m_columns; // column keys, left to right
    // Keyed by source object pointer and number format, so each distinct pair adds exactly one
    // workbook format, and the report's ReportObjects must outlive the writer.
    QHash<QPair<const ReportObject*, QString>, lxw_format*> m_formats;
    QHash<QPair<QString, int>, QString> m_numberFormats; // by mask and value type
    std::vector<QByteArray> m_pngs;                      // kept until the workbook is written
};

void XlsxWriter::check(lxw_error error) const {
    if (error != LXW_NO_ERROR) {
        throw FileError(QStringLiteral("Impossibile scrivere il foglio di calcolo: %1.")
                            .arg(QString::fromUtf8(lxw_strerror(error))));
    }
}

// A std::set gives sorted, unique keys. The same filter as textRows means every text placed later
// has an exact key in m_columns.
void XlsxWriter::collectColumns() {
    std::set<int> keys;
    for (const RenderedPage& page : m_report.pages) {
        for (const Primitive& p : page.items) {
            if (p.kind == Primitive::Kind::Text && !p.text.isEmpty())
                keys.insert(columnKey(p));
        }
    }
    m_columns.assign(keys.begin(), keys.end());
}

lxw_format* XlsxWriter::formatOf(const ReportObject& o, const QString& numberFormat) {
    const auto key = qMakePair(&o, numberFormat);
    auto found = m_formats.find(key);
    if (found != m_formats.end())
        return *found;
    lxw_format* f = workbook_add_format(m_book);
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    const QByteArray family = o.fontFamily.toUtf8();
    format_set_font_name(f, family.constData());
    format_set_font_size(f, o.fontSize);
    if (o.bold)
        format_set_bold(f);
    if (o.italic)
        format_set_italic(f);
    if (o.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    // Only the red, green and blue bits are kept; alpha is dropped.
    format_set_font_color(f, o.color.rgb() & 0xFFFFFF);
    static const uint8_t aligns[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT,
                                     LXW_ALIGN_JUSTIFY};
    format_set_align(f, aligns[int(o.align)]);
    // Every cell is top-aligned, whatever the object's valign.
    format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (o.fill.isValid())
        format_set_bg_color(f, o.fill.rgb() & 0xFFFFFF);
    if (o.wordWrap)
        format_set_text_wrap(f);
    return *m_formats.insert(key, f);
}

const QString& XlsxWriter::numberFormatOf(const Primitive& text) {
    // spreadsheetFormat depends on both the mask and the value's type, so both form the key.
    const auto key = qMakePair(text.mask, text.value.metaType().id());
    auto found = m_numberFormats.find(key);
    if (found == m_numberFormats.end())
        found = m_numberFormats.insert(key, ValueFormat(text.mask).spreadsheetFormat(text.value));
    return *found;
}

// A cell of one text that is one number or date gets the value, in the spreadsheet's form
// of the report's format; every other cell its text, as text (a text that starts with "="
// too: it is never read as a formula).
void XlsxWriter::writeCell(int row, int column, const Cell& cell, Notes& notes) {
    const ReportObject& o = *cell.first->source;
    const QVariant& value = cell.first->value;
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    // A number is tried first. A date is tried after it, and only from 1900 on; an earlier date
    // falls through and is written as text.
    if (cell.texts == 1 && isNumber(value)) {
        lxw_format* format = formatOf(o, numberFormatOf(*cell.first));
        check(worksheet_write_number(m_sheet, r, c, value.toDouble(), format));
        return;
    }
    if (cell.texts == 1 && isDateValue(value)) {
        lxw_datetime date = spreadsheetDate(value);
        check(worksheet_write_datetime(m_sheet, r, c, &date,
                                       formatOf(o, numberFormatOf(*cell.first))));
        return;
    }
    QString text = cell.text;
    // Cutting at kMaxCellText can split a surrogate pair; the lone high half is dropped, and the
    // note names the cell.
    if (text.size() > kMaxCellText) {
        text.truncate(kMaxCellText);
        if (text.back().isHighSurrogate())
            text.chop(1);
        notes << QStringLiteral("Il testo della cella %1 supera i %2 caratteri che una cella "
                                "può contenere ed è stato troncato.")
                     .arg(cellName(row, column))
                     .arg(kMaxCellText);
    }
    check(worksheet_write_string(m_sheet, r, c, text.toUtf8().constData(), formatOf(o)));
}

void XlsxWriter::writeImages(const RenderedPage& page, int firstRow,
                             const std::vector<TextRow>& rows) {
    for (const Primitive& p : page.items) {
        // Images with no pixels are skipped, which also keeps the scale below from dividing by
        // zero.
        if (p.kind != Primitive::Kind::Image || m_report.images[size_t(p.image)].isNull())
            continue;
        // The picture goes to the first row at or below its top, in the column of its left edge.
        int row = firstRow;
        // With row tops 10, 20 and 30 and an image top of 25, the rows at 10 and 20 lie more than
        // 0.5 above 25, so row = firstRow + 2. An image below every row gets firstRow +
        // rows.size(), the row the next page starts at.
        for (size_t r = 0; r < rows.size() && rows[r].top < p.rect.top() - 0.5; ++r)
            row = firstRow + int(r) + 1;
        // Rounded like columnKey. upper_bound minus one is the last column whose key is at most
        // the image's left edge; an image left of every key, or a sheet with no columns, goes to
        // column 0.
        const int key = int(std::lround(p.rect.left() * 10));
        const auto column = std::upper_bound(m_columns.begin(), m_columns.end(), key);
        const int col = std::max(0, int(column - m_columns.begin()) - 1);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QImage& image = m_report.images[size_t(p.image)];
        image.save(&buffer, "PNG");
        m_pngs.push_back(png);
        // Scaled to the box the template gives it (96 pixels per inch in the sheet).
        lxw_image_options options{};
        // Millimetres to inches to sheet pixels, over the image's own pixels: 50.8 mm for a
        // 384-pixel-wide image is 2 in, 192 px, a scale of 0.5.
        options.x_scale = p.rect.width() / 25.4 * 96 / image.width();
        options.y_scale = p.rect.height() / 25.4 * 96 / image.height();
        check(worksheet_insert_image_buffer_opt(
            m_sheet, lxw_row_t(row), lxw_col_t(col),
            reinterpret_cast<const unsigned char*>(m_pngs.back().constData()),
            size_t(m_pngs.back().size()), &options));
    }
}

Notes XlsxWriter::write(const QString& path, const Progress& progress) {
    Notes notes;
    collectColumns();
    // The page setup comes from the template the report was rendered from; margins are passed in
    // inches.
    const ReportPage& layout = m_report.report->page;
    if (layout.orientation == ReportPage::Orientation::Landscape)
        worksheet_set_landscape(m_sheet);
    worksheet_set_margins(m_sheet, layout.marginLeft / 25.4, layout.marginRight / 25.4,
                          layout.marginTop / 25.4, layout.marginBottom / 25.4);
    std::vector<lxw_row_t> breaks;
    std::map<std::pair<int, int>, Cell> cells;
    std::vector<double> columnWidths(m_columns.size(), 0);
    int row = 0;
    for (int pageIndex = 0; pageIndex < m_report.pageCount(); ++pageIndex) {
        const RenderedPage& page = m_report.pages[size_t(pageIndex)];
        // Each page after the first breaks at the row it starts on. Once kMaxPageBreaks are set,
        // later pages get no break.
        if (row > 0 && breaks.size() < size_t(kMaxPageBreaks))
            breaks.push_back(lxw_row_t(row));
        const std::vector<TextRow> rows = textRows(page);
        writeImages(page, row, rows);
        for (const TextRow& textRow : rows) {
            double height = 0;
            for (const Primitive* text : textRow.texts) {
                // Every text's key was collected, so lower_bound lands on it exactly.
                const int col =
                    int(std::lower_bound(m_columns.begin(), m_columns.end(), columnKey(*text)) -
                        m_columns.begin());
                Cell& cell = cells[{row, col}];
                // Texts sharing a row and a left-edge key join into one cell, separated by a
                // space.
                cell.text += cell.text.isEmpty() ? text->text : u' ' + text->text;
                if (!cell.first)
                    cell.first = text;
                ++cell.texts;
                height = std::max(height, text->rect.height());
                columnWidths[size_t(col)] = std::max(columnWidths[size_t(col)], text->rect.width());
            }
            // The row takes the height of its tallest text, converted from millimetres to points.
            check(worksheet_set_row(m_sheet, lxw_row_t(row), height * kPointsPerMm, nullptr));
            ++row;
        }
        if (progress)
            progress(pageIndex + 1, m_report.pageCount());
    }
    // Keys are tenths of a millimetre: keys 100 and 480 give 38 mm, which is 20 characters at 1.9
    // mm each. Every width is at least one character.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // A column reaches the next text's left edge, the last one as wide as its texts.
        const double width =
            c + 1 < m_columns.size() ? (m_columns[c + 1] - m_columns[c]) / 10.0 : columnWidths[c];
        check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                   std::max(1.0, width / kMmPerCharacter), nullptr));
    }
    // The map is ordered by row, then column, so cells are written in sheet order.
    for (const auto& [at, cell] : cells)
        writeCell(at.first, at.second, cell, notes);
    if (!breaks.empty()) {
        // libxlsxwriter reads the break list up to a terminating 0.
        breaks.push_back(0);
        check(worksheet_set_h_pagebreaks(m_sheet, breaks.data()));
    }
    // m_book is cleared before closing so that the destructor does not close it a second time; a
    // close failure becomes a FileError naming the final path.
    lxw_workbook* book = m_book;
    m_book = nullptr;
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        throw FileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2.")
                            .arg(path, QString::fromUtf8(lxw_strerror(closed))));
    }
    return notes;
}

} // namespace

Notes writeXlsx(const RenderedReport& report, const QString& path, const Progress& progress) {
    Notes notes;
    // The writer is created, used and destroyed inside the callback, so the workbook is closed
    // before writeThroughTemporary gets control back.
    writeThroughTemporary(path, [&](const QString& temporary) {
        notes = XlsxWriter(report, temporary).write(path, progress);
    });
    return notes;
}

} // namespace ReportExport
