#include "ExportSupport.h"
#include "ReportExport.h"
#include "TextRows.h"
#include "common/AppError.h"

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
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr int kMaxPageBreaks = 1023; // what the format allows

struct Cell {
    QString text;
    const Primitive* first = nullptr;
};

class XlsxWriter {
public:
    XlsxWriter(const RenderedReport& report, const QString& path)
        : m_report(report), m_book(workbook_new(path.toUtf8().constData())) {
        if (!m_book)
            throw FileError(QStringLiteral("Impossibile creare il file \"%1\".").arg(path));
        m_sheet = workbook_add_worksheet(m_book, "Report");
    }
    ~XlsxWriter() {
        if (m_book)
            workbook_close(m_book);
    }

    void write(const QString& path, const Progress& progress);

private:
    void collectColumns();
    lxw_format* formatOf(const ReportObject& object);
    void writeImages(const RenderedPage& page, int firstRow, const std::vector<TextRow>& rows);
    void check(lxw_error error) const;

    const RenderedReport& m_report;
    lxw_workbook* m_book;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<int> m_columns; // column keys, left to right
    QHash<const ReportObject*, lxw_format*> m_formats;
    std::vector<QByteArray> m_pngs; // kept until the workbook is written
};

void XlsxWriter::check(lxw_error error) const {
    if (error != LXW_NO_ERROR) {
        throw FileError(QStringLiteral("Impossibile scrivere il foglio di calcolo: %1.")
                            .arg(QString::fromUtf8(lxw_strerror(error))));
    }
}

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

lxw_format* XlsxWriter::formatOf(const ReportObject& o) {
    auto found = m_formats.find(&o);
    if (found != m_formats.end())
        return *found;
    lxw_format* f = workbook_add_format(m_book);
    const QByteArray family = o.fontFamily.toUtf8();
    format_set_font_name(f, family.constData());
    format_set_font_size(f, o.fontSize);
    if (o.bold)
        format_set_bold(f);
    if (o.italic)
        format_set_italic(f);
    if (o.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    format_set_font_color(f, o.color.rgb() & 0xFFFFFF);
    static const uint8_t aligns[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT,
                                     LXW_ALIGN_JUSTIFY};
    format_set_align(f, aligns[int(o.align)]);
    format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (o.fill.isValid())
        format_set_bg_color(f, o.fill.rgb() & 0xFFFFFF);
    if (o.wordWrap)
        format_set_text_wrap(f);
    return *m_formats.insert(&o, f);
}

void XlsxWriter::writeImages(const RenderedPage& page, int firstRow,
                             const std::vector<TextRow>& rows) {
    for (const Primitive& p : page.items) {
        if (p.kind != Primitive::Kind::Image || m_report.images[size_t(p.image)].isNull())
            continue;
        // The picture goes to the first row at or below its top, in the column of its left edge.
        int row = firstRow;
        for (size_t r = 0; r < rows.size() && rows[r].top < p.rect.top() - 0.5; ++r)
            row = firstRow + int(r) + 1;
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
        options.x_scale = p.rect.width() / 25.4 * 96 / image.width();
        options.y_scale = p.rect.height() / 25.4 * 96 / image.height();
        check(worksheet_insert_image_buffer_opt(
            m_sheet, lxw_row_t(row), lxw_col_t(col),
            reinterpret_cast<const unsigned char*>(m_pngs.back().constData()),
            size_t(m_pngs.back().size()), &options));
    }
}

void XlsxWriter::write(const QString& path, const Progress& progress) {
    collectColumns();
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
        if (row > 0 && breaks.size() < size_t(kMaxPageBreaks))
            breaks.push_back(lxw_row_t(row));
        const std::vector<TextRow> rows = textRows(page);
        writeImages(page, row, rows);
        for (const TextRow& textRow : rows) {
            double height = 0;
            for (const Primitive* text : textRow.texts) {
                const int col =
                    int(std::lower_bound(m_columns.begin(), m_columns.end(), columnKey(*text)) -
                        m_columns.begin());
                Cell& cell = cells[{row, col}];
                cell.text += cell.text.isEmpty() ? text->text : u' ' + text->text;
                if (!cell.first)
                    cell.first = text;
                height = std::max(height, text->rect.height());
                columnWidths[size_t(col)] = std::max(columnWidths[size_t(col)], text->rect.width());
            }
            check(worksheet_set_row(m_sheet, lxw_row_t(row), height * kPointsPerMm, nullptr));
            ++row;
        }
        if (progress)
            progress(pageIndex + 1, m_report.pageCount());
    }
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // A column reaches the next text's left edge, the last one as wide as its texts.
        const double width =
            c + 1 < m_columns.size() ? (m_columns[c + 1] - m_columns[c]) / 10.0 : columnWidths[c];
        check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                   std::max(1.0, width / kMmPerCharacter), nullptr));
    }
    for (const auto& [at, cell] : cells) {
        check(worksheet_write_string(m_sheet, lxw_row_t(at.first), lxw_col_t(at.second),
                                     cell.text.toUtf8().constData(),
                                     formatOf(*cell.first->source)));
    }
    if (!breaks.empty()) {
        breaks.push_back(0);
        check(worksheet_set_h_pagebreaks(m_sheet, breaks.data()));
    }
    lxw_workbook* book = m_book;
    m_book = nullptr;
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        throw FileError(QStringLiteral("Impossibile scrivere il file \"%1\": %2.")
                            .arg(path, QString::fromUtf8(lxw_strerror(closed))));
    }
}

} // namespace

void writeXlsx(const RenderedReport& report, const QString& path, const Progress& progress) {
    writeThroughTemporary(path, [&](const QString& temporary) {
        XlsxWriter(report, temporary).write(path, progress);
    });
}

} // namespace ReportExport
