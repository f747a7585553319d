/*
 * Parses an in-memory compound file once, in the constructor. It checks the signature and sector
 * size, gathers the allocation table from the sectors listed in the header and its chain, then
 * reads the directory, the mini table and the root entry's mini stream as whole chains. stream()
 * later finds a name in the directory and follows either the main chain or the mini chain. Every
 * read goes through u32, u16, sectorOffset or follow, which throw FileError through damaged()
 * instead of reading out of bounds.
 */
#include "CompoundFile.h"

#include "common/AppError.h"

#include <QtEndian>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastSector = 0xFFFFFFFA; // above it, marks instead of sector numbers
constexpr int kMiniSectorShift = 6;
constexpr int kDirectoryEntry = 128;
constexpr int kHeaderFatEntries = 109;

[[noreturn]] void damaged() {
    throw FileError(QStringLiteral("Il file non è una cartella di lavoro .xls leggibile (il "
                                   "contenitore è danneggiato)."));
}

} // namespace

CompoundFile::CompoundFile(QByteArray bytes) : m_bytes(std::move(bytes)) {
    if (!m_bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) ||
        m_bytes.size() < 512)
        damaged();
    m_sectorShift = u16(0x1E);
    // Only shifts 9 and 12 are accepted, so sectors are 512 or 4096 bytes; sectors counts the
    // whole sectors in the file, header included.
    if (m_sectorShift != 9 && m_sectorShift != 12)
        damaged();
    m_miniCutoff = u32(0x38);
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    const qsizetype sectors = m_bytes.size() / sectorSize;

    // The allocation table's sectors: 109 listed in the header, the rest in a chain of
    // sectors each listing as many as fit and ending with the next one's number.
    std::vector<quint32> fatSectors;
    const quint32 fatCount = u32(0x2C);
    // A declared count above the file's sector count cannot be real, and it would let the loops
    // below run on without end.
    if (fatCount > quint32(sectors))
        damaged();
    for (int i = 0; i < kHeaderFatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(0x4C + 4 * i));
    quint32 next = u32(0x44);
    // More steps than the file has sectors means the chain loops. Each chain sector gives
    // sectorSize / 4 - 1 entries (127 for 512-byte sectors), and its last four bytes name the next
    // sector.
    for (qsizetype steps = 0; fatSectors.size() < fatCount && next <= kLastSector; ++steps) {
        if (steps > sectors)
            damaged();
        const qsizetype at = sectorOffset(next);
        for (qsizetype i = 0; i < sectorSize / 4 - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(at + 4 * i));
        next = u32(at + sectorSize - 4);
    }
    for (quint32 sector : fatSectors) {
        const qsizetype at = sectorOffset(sector);
        for (qsizetype i = 0; i < sectorSize / 4; ++i)
            m_fat.push_back(u32(at + 4 * i));
    }
    // Size -1 takes each chain whole, up to its end mark.
    m_directory = chain(u32(0x30), -1);
    const QByteArray miniFat = chain(u32(0x3C), -1);
    for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
        m_miniFat.push_back(qFromLittleEndian<quint32>(miniFat.constData() + i));
    // Without at least one 128-byte entry there is no root entry to read the mini stream from.
    if (m_directory.size() < kDirectoryEntry)
        damaged();
    // The root entry's stream holds the small streams.
    m_miniStream = chain(qFromLittleEndian<quint32>(m_directory.constData() + 0x74),
                         qFromLittleEndian<quint32>(m_directory.constData() + 0x78));
}

quint32 CompoundFile::u32(qsizetype offset) const {
    if (offset < 0 || offset + 4 > m_bytes.size())
        damaged();
    return qFromLittleEndian<quint32>(m_bytes.constData() + offset);
}

quint16 CompoundFile::u16(qsizetype offset) const {
    if (offset < 0 || offset + 2 > m_bytes.size())
        damaged();
    return qFromLittleEndian<quint16>(m_bytes.constData() + offset);
}

qsizetype CompoundFile::sectorOffset(quint32 sector) const {
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    // The header takes the place of sector 0 in the file, so sector n begins at (n + 1) *
    // sectorSize; with 512-byte sectors, sector 0 begins at 512.
    const qsizetype offset = (qsizetype(sector) + 1) * sectorSize;
    if (sector > kLastSector || offset + sectorSize > m_bytes.size())
        damaged();
    return offset;
}

QByteArray CompoundFile::chain(quint32 first, qint64 size) const {
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    return follow(m_bytes, sectorSize, sectorSize, m_fat, first, size); // after the header
}

QByteArray CompoundFile::miniChain(quint32 first, qint64 size) const {
    return follow(m_miniStream, 0, qsizetype(1) << kMiniSectorShift, m_miniFat, first, size);
}

QByteArray CompoundFile::follow(const QByteArray& area, qsizetype base, qsizetype unit,
                                const std::vector<quint32>& table, quint32 first, qint64 size) {
    const size_t units = size_t(area.size() / unit);
    QByteArray out;
    quint32 sector = first;
    // A negative size stops only at kEndOfChain; otherwise the loop also stops once enough bytes
    // are gathered.
    for (size_t steps = 0; sector != kEndOfChain && (size < 0 || out.size() < size); ++steps) {
        const qsizetype at = base + qsizetype(sector) * unit;
        // A loop, a sector the table does not know, or one beyond the file.
        if (steps > units || sector >= table.size() || at + unit > area.size())
            damaged();
        out += area.mid(at, unit);
        sector = table[sector];
    }
    if (size >= 0) {
        if (out.size() < size)
            damaged();
        // Whole units are joined, so the last one is cut: a 700-byte stream in 512-byte sectors
        // takes two sectors (1024 bytes), cut to 700.
        out.truncate(qsizetype(size));
    }
    return out;
}

QByteArray CompoundFile::stream(const QString& name) const {
    constexpr int kStreamEntry = 2;
    for (qsizetype at = 0; at + kDirectoryEntry <= m_directory.size(); at += kDirectoryEntry) {
        const char* entry = m_directory.constData() + at;
        const int nameBytes = qFromLittleEndian<quint16>(entry + 0x40);
        // Only stream entries whose name length is 2 to 64 bytes are read; the loop below leaves
        // out the last two bytes that the length counts.
        if (entry[0x42] != kStreamEntry || nameBytes < 2 || nameBytes > 64)
            continue;
        QString entryName;
        for (int i = 0; i + 2 < nameBytes; i += 2)
            entryName += QChar(qFromLittleEndian<quint16>(entry + i));
        if (entryName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 first = qFromLittleEndian<quint32>(entry + 0x74);
        const quint32 size = qFromLittleEndian<quint32>(entry + 0x78);
        // A size larger than the whole file cannot be real, so it is refused before any chain is
        // followed.
        if (size > quint32(m_bytes.size()))
            damaged();
        // Streams under the cutoff are read from the mini stream in 64-byte units, the others from
        // the file's sectors.
        return size < m_miniCutoff ? miniChain(first, size) : chain(first, size);
    }
    return QByteArray();
}
