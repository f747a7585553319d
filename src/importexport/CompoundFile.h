#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// An OLE2 compound file (the container of .xls workbooks) held in memory: streams are read
// by name, through the sector chains of its allocation tables, the small ones from the
// mini stream. Every offset and chain is checked against the file, so a damaged or hostile
// file gives an error (FileError) and never a read out of bounds or an endless chain.
class CompoundFile {
public:
    explicit CompoundFile(QByteArray bytes); // throws FileError when it is no compound file

    // The stream of that name (compared without regard to case) anywhere in the file, or an
    // empty array when there is none.
    QByteArray stream(const QString& name) const;

private:
    quint32 u32(qsizetype offset) const;
    quint16 u16(qsizetype offset) const;
    qsizetype sectorOffset(quint32 sector) const;
    // The sectors of a chain, joined, cut to size bytes (all of it when size < 0).
    QByteArray chain(quint32 first, qint64 size) const;
    QByteArray miniChain(quint32 first, qint64 size) const;
    // A chain of the table through an area whose sector n begins at base + n * unit.
    static QByteArray follow(const QByteArray& area, qsizetype base, qsizetype unit,
                             const std::vector<quint32>& table, quint32 first, qint64 size);

    QByteArray m_bytes;
    int m_sectorShift = 9;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};
