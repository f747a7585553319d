/*
 * Reads a BIFF5 or BIFF8 workbook stream record by record, in two passes that both go through
 * forEachRecord. The global records give the version, the date mode, the format codes, the XF list
 * and the offset of the first sheet. The sheet's records give each number cell's XF and each
 * formula's saved result as text. readGlobals must run first, because readSheet relies on its
 * version, date mode and XF formats. Cells are stored under key(row, column).
 */
#include "BiffCells.h"

#include "common/Windows1252.h"

#include <QtEndian>

namespace {

// Only these record types are looked at; every other record is skipped.
enum Record : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kBoundSheet = 0x0085,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kFormula = 0x0006,
    kString = 0x0207,
};

// The version field of a BIFF8 BOF; any other value is read as BIFF5.
constexpr quint16 kBiff8 = 0x0600;

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// Calls record(type, data, length) for the records from offset up to EOF, or up to the end
// of the stream or a record that runs past it.
template <typename RecordFn>
void forEachRecord(const QByteArray& stream, qsizetype offset, RecordFn&& record) {
    while (offset >= 0 && offset + 4 <= stream.size()) {
        const char* header = stream.constData() + offset;
        const quint16 type = u16(header);
        const quint16 length = u16(header + 2);
        // length is 16-bit, so this sum cannot overflow. A record that would run past the stream
        // ends the walk without being passed to record.
        if (offset + 4 + length > stream.size())
            return;
        // The EOF record is still passed on before the walk stops.
        if (!record(type, header + 4, length) || type == kEof)
            return;
        offset += 4 + length;
    }
}

// A string of BIFF8 (16-bit length, a flags byte, Latin-1 or UTF-16 characters) or of
// BIFF5 (lengthBytes-byte length, Windows-1252 characters), cut to what the record holds.
QString recordString(const char* data, qsizetype length, bool biff8, int lengthBytes) {
    if (length < lengthBytes)
        return QString();
    qsizetype count = lengthBytes == 2 ? u16(data) : quint8(data[0]);
    const char* chars = data + lengthBytes;
    qsizetype room = length - lengthBytes;
    if (!biff8)
        return decodeWindows1252(QByteArray(chars, std::min(count, room)));
    if (room < 1)
        return QString();
    const bool wide = data[lengthBytes] & 0x01;
    ++chars;
    --room;
    // For example, with 4 bytes of room after the flags byte and the wide bit set, only 2
    // characters fit, so a count of 5 becomes 2.
    count = std::min(count, wide ? room / 2 : room);
    QString text(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        text[i] = wide ? QChar(u16(chars + 2 * i)) : QChar(quint8(chars[i]));
    return text;
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

} // namespace

BiffCells::BiffCells(const QByteArray& stream) {
    readGlobals(stream);
    // A sheet offset of -1 (no BOUNDSHEET, or a FILEPASS) or 0 reads no cells.
    if (m_firstSheet > 0)
        readSheet(stream, m_firstSheet);
}

void BiffCells::readGlobals(const QByteArray& stream) {
    bool first = true;
    forEachRecord(stream, 0, [&](quint16 type, const char* data, quint16 length) {
        if (first) {
            first = false;
            // A stream that does not start with a BOF ends with nothing read. The BOF's first
            // field is the version.
            if (type != kBof || length < 2)
                return false;
            m_biff8 = u16(data) == kBiff8;
            return true;
        }
        switch (type) {
        case kFilePass:
            m_firstSheet = -1; // encrypted: nothing can be read
            return false;
        case kDateMode:
            m_date1904 = length >= 2 && u16(data) == 1;
            break;
        case kFormat:
            // The format id comes before the string. BIFF8 counts the characters in 16 bits, BIFF5
            // in 8.
            if (length >= 3)
                m_formatCodes.insert(u16(data),
                                     recordString(data + 2, length - 2, m_biff8, m_biff8 ? 2 : 1));
            break;
        case kXf:
            // XFs are numbered in the order they appear, so the vector index is the XF index that
            // cells refer to.
            if (length >= 4)
                m_xfFormats.push_back(u16(data + 2));
            break;
        case kBoundSheet:
            // Only the first BOUNDSHEET counts. Its first 32-bit field is where that sheet's BOF
            // starts in the stream.
            if (m_firstSheet < 0 && length >= 4)
                m_firstSheet = qsizetype(u32(data));
            break;
        default:
            break;
        }
        return true;
    });
}

void BiffCells::readSheet(const QByteArray& stream, qsizetype offset) {
    bool first = true;
    quint32 pendingString = 0; // the cell whose formula's text the next STRING record holds
    bool stringPending = false;
    forEachRecord(stream, offset, [&](quint16 type, const char* data, quint16 length) {
        if (first) {
            first = false;
            // The walk must start on the sheet's BOF; anything else at that offset reads nothing.
            return type == kBof;
        }
        switch (type) {
        case kNumber:
        case kRk:
            // Row, column and XF are the first three 16-bit fields of both records; the value
            // itself is not needed here.
            if (length >= 6)
                addNumber(u16(data), u16(data + 2), u16(data + 4));
            break;
        case kMulRk:
            // MULRK holds a row, a first column, 6-byte entries that each begin with their XF, and
            // a final 2-byte field. A record of 18 bytes gives entries at 4 and 10, which are two
            // cells in adjacent columns.
            for (qsizetype i = 0; length >= 6 && 4 + 6 * i + 6 <= length - 2; ++i)
                addNumber(u16(data), unsigned(u16(data + 2) + i), u16(data + 4 + 6 * i));
            break;
        case kFormula: {
            if (length < 20)
                break;
            const unsigned row = u16(data), column = u16(data + 2), xf = u16(data + 4);
            const char* result = data + 6;
            // A result marked 0xFFFF with a first byte of 0 has its text in the next STRING
            // record. Every FORMULA resets the flag, so a STRING that follows any other kind of
            // result is ignored.
            stringPending = u16(result + 6) == 0xFFFF && result[0] == 0;
            if (stringPending)
                pendingString = key(row, column);
            else
                m_formulaTexts.insert(key(row, column), formulaResultText(result, xf));
            break;
        }
        case kString:
            // STRING is always read with a 16-bit character count, in BIFF5 too.
            if (stringPending) {
                stringPending = false;
                m_formulaTexts.insert(pendingString, recordString(data, length, m_biff8, 2));
            }
            break;
        default:
            break;
        }
        return true;
    });
}

void BiffCells::addNumber(unsigned row, unsigned column, unsigned xf) {
    // Only formats whose paddedDigits is above 1 are kept, so every other number cell reads as no
    // format in numberFormat.
    if (formatOfXf(xf).paddedDigits > 1)
        m_numberXfs.insert(key(row, column), xf);
}

QString BiffCells::formulaResultText(const char* result, unsigned xf) const {
    // Unless bytes 6 and 7 of the result are 0xFFFF, all 8 bytes are a double, formatted with the
    // cell's XF. Otherwise the first byte gives the kind and the third byte the boolean or error
    // code.
    if (u16(result + 6) != 0xFFFF) {
        const double number = qFromLittleEndian<double>(result);
        return SpreadsheetValues::formattedNumberText(number, formatOfXf(xf), m_date1904);
    }
    switch (result[0]) {
    case 1:
        return SpreadsheetValues::booleanText(result[2] != 0);
    case 2:
        return errorText(quint8(result[2]));
    default:
        return QString(); // an empty text
    }
}

SpreadsheetValues::CellFormat BiffCells::formatOfXf(unsigned xf) const {
    // An XF index beyond the list gives the default format.
    if (xf >= m_xfFormats.size())
        return {};
    const int id = m_xfFormats[xf];
    // A format id with no FORMAT record passes an empty code.
    return SpreadsheetValues::cellFormat(id, m_formatCodes.value(id));
}

const QString* BiffCells::formulaText(unsigned row, unsigned column) const {
    const auto it = m_formulaTexts.constFind(key(row, column));
    return it == m_formulaTexts.cend() ? nullptr : &*it;
}

SpreadsheetValues::CellFormat BiffCells::numberFormat(unsigned row, unsigned column) const {
    const auto it = m_numberXfs.constFind(key(row, column));
    return it == m_numberXfs.cend() ? SpreadsheetValues::CellFormat{} : formatOfXf(*it);
}
