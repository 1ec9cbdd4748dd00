// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/convert/CompoundFile.h"

#include <algorithm>
#include <set>

namespace orv::engine::convert {

namespace {

// hasSignature compares the first eight bytes of the file with these, and passes the length
// explicitly rather than relying on the string's end.
constexpr char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Sector numbers above this one are markers, not places in the file; sectorOffset throws on them,
// so a marker can never be turned into an offset.
constexpr std::uint32_t MaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t NoStream = 0xFFFFFFFF;
// The header takes the first 512 bytes. Each directory entry takes 128 bytes, and the directory
// loop reads only whole entries.
constexpr int HeaderSize = 512;
constexpr int EntrySize = 128;

QString sectorText(std::uint32_t sector)
{
    return QStringLiteral("sector %1").arg(sector);
}

} // namespace

bool CompoundFile::hasSignature(const QByteArray &head)
{
    return head.startsWith(QByteArray::fromRawData(Signature, 8));
}

// Reads little-endian. Any read that would run past the end of the data throws, so a truncated
// file fails here instead of reading out of bounds.
std::uint32_t CompoundFile::u32(qint64 offset) const
{
    if (offset < 0 || offset + 4 > m_data.size())
        throw CompoundFileError(QStringLiteral("a structure lies beyond the end of the file"));
    const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + offset);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t CompoundFile::u16(qint64 offset) const
{
    if (offset < 0 || offset + 2 > m_data.size())
        throw CompoundFileError(QStringLiteral("a structure lies beyond the end of the file"));
    const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + offset);
    return std::uint16_t(p[0] | p[1] << 8);
}

// Sector n starts one sector after the header: (n + 1) * sectorSize. With 512-byte sectors, sector
// 0 is at 512 and sector 3 at 2048; with 4096-byte sectors, sector 0 is at 4096. Only the start is
// checked here; readChain clips the length.
qint64 CompoundFile::sectorOffset(std::uint32_t sector) const
{
    if (sector > MaxRegularSector)
        throw CompoundFileError(QStringLiteral("a chain refers to a reserved sector number"));
    const qint64 offset = (qint64(sector) + 1) * m_sectorSize;
    // The last sector may be cut short by writers that do not pad the file.
    if (offset >= m_data.size())
        throw CompoundFileError(sectorText(sector) + QStringLiteral(" lies beyond the end of the file"));
    return offset;
}

QByteArray CompoundFile::readChain(std::uint32_t start, qint64 maxBytes, bool mini) const
{
    const std::vector<std::uint32_t> &table = mini ? m_miniFat : m_fat;
    const QByteArray &source = mini ? m_miniStream : m_data;
    const int sectorSize = mini ? m_miniSectorSize : m_sectorSize;
    QByteArray out;
    std::uint32_t sector = start;
    std::size_t steps = 0;
    // The loop ends at EndOfChain or once maxBytes are gathered, so a chain longer than its
    // stream's stated size is not followed further.
    while (sector != EndOfChain && out.size() < maxBytes) {
        if (sector >= table.size())
            throw CompoundFileError(QStringLiteral("a sector chain leaves the allocation table at ") + sectorText(sector));
        // A chain that takes more steps than the table has entries must visit some sector twice.
        // This is the only loop guard, and it works for both tables.
        if (++steps > table.size())
            throw CompoundFileError(QStringLiteral("a sector chain loops"));
        // Mini sectors are numbered from the start of the mini stream with no header before them,
        // so mini sector 5 is bytes 320 to 383 of that stream.
        const qint64 offset = mini ? qint64(sector) * sectorSize : sectorOffset(sector);
        if (offset >= source.size())
            throw CompoundFileError(sectorText(sector) + QStringLiteral(" lies beyond the end of its stream"));
        // Takes the least of one sector, what is left of the source and what is left of maxBytes.
        // With 512-byte sectors and maxBytes 1000, the first sector gives 512 bytes and the second
        // 488, and then the loop stops.
        const qint64 take = std::min<qint64>({qint64(sectorSize), source.size() - offset, maxBytes - out.size()});
        out.append(source.constData() + offset, int(take));
        sector = table[sector];
    }
    return out;
}

CompoundFile::CompoundFile(QByteArray data) : m_data(std::move(data))
{
    if (m_data.size() < HeaderSize || !hasSignature(m_data))
        throw CompoundFileError(QStringLiteral("the compound-file header is missing or cut short"));
    if (u16(0x1C) != 0xFFFE)
        throw CompoundFileError(QStringLiteral("the compound-file header has a wrong byte-order mark"));
    const int major = u16(0x1A);
    const int sectorShift = u16(0x1E);
    const int miniShift = u16(0x20);
    // Only two layouts are accepted: version 3 with shift 9 (512-byte sectors) and version 4 with
    // shift 12 (4096-byte sectors). Both must use mini shift 6, which gives 64-byte mini sectors.
    if (!((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12)) || miniShift != 6)
        throw CompoundFileError(QStringLiteral("the compound-file header has an unknown version or sector size"));
    m_sectorSize = 1 << sectorShift;
    m_miniSectorSize = 1 << miniShift;
    // Streams smaller than this cutoff live in the mini stream; readStreamHead picks the table by
    // comparing a stream's size with it.
    m_miniCutoff = u32(0x38);

    // The sectors of the allocation table: 109 listed in the header, the rest in a chain of
    // further list sectors, each ending with the number of the next one.
    const std::uint32_t fatSectorCount = u32(0x2C);
    const qint64 sectorsInFile = m_data.size() / m_sectorSize;
    // A count larger than the number of whole sectors in the file cannot be real. Rejecting it
    // here also bounds the two gathering loops below.
    if (fatSectorCount > sectorsInFile)
        throw CompoundFileError(QStringLiteral("the allocation table is larger than the file"));
    std::vector<std::uint32_t> fatSectors;
    for (int i = 0; i < 109 && fatSectors.size() < fatSectorCount; ++i)
        fatSectors.push_back(u32(0x4C + 4 * i));
    std::uint32_t listSector = u32(0x44);
    std::set<std::uint32_t> seenListSectors;
    while (fatSectors.size() < fatSectorCount) {
        // The set catches a list chain that comes back to a sector it has already read; otherwise
        // the while loop could run forever.
        if (listSector == EndOfChain || listSector == FreeSector || !seenListSectors.insert(listSector).second)
            throw CompoundFileError(QStringLiteral("the list of allocation-table sectors is broken"));
        const qint64 base = sectorOffset(listSector);
        // Each list sector holds sectorSize / 4 numbers and the last one links to the next list
        // sector. That leaves 127 numbers for 512-byte sectors and 1023 for 4096-byte sectors.
        const int perSector = m_sectorSize / 4 - 1;
        for (int i = 0; i < perSector && fatSectors.size() < fatSectorCount; ++i)
            fatSectors.push_back(u32(base + 4 * i));
        listSector = u32(base + 4 * perSector);
    }
    for (const std::uint32_t sector : fatSectors) {
        const qint64 base = sectorOffset(sector);
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(base + 4 * i + 4 <= m_data.size() ? u32(base + 4 * i) : FreeSector);
    }
    if (m_fat.empty())
        throw CompoundFileError(QStringLiteral("the allocation table is empty"));

    // The directory: 128-byte entries, the root first.
    const QByteArray directory = readChain(u32(0x30), m_data.size());
    for (qint64 at = 0; at + EntrySize <= directory.size(); at += EntrySize) {
        const auto *p = reinterpret_cast<const unsigned char *>(directory.constData() + at);
        auto le32 = [p](int o) {
            return std::uint32_t(p[o]) | std::uint32_t(p[o + 1]) << 8 | std::uint32_t(p[o + 2]) << 16
                | std::uint32_t(p[o + 3]) << 24;
        };
        Entry entry;
        // The stored length is in bytes and is capped at 64, the size of the name field. For
        // example, 10 bytes gives 4 UTF-16 characters once the terminator is dropped, and 64 gives
        // at most 31.
        const int nameBytes = std::min(int(p[0x40] | p[0x41] << 8), 64);
        const int nameChars = std::max(0, nameBytes / 2 - 1); // the length counts the terminating zero
        QString name;
        for (int i = 0; i < nameChars; ++i)
            name.append(QChar(char16_t(p[2 * i] | p[2 * i + 1] << 8)));
        entry.name = name;
        entry.type = p[0x42];
        entry.left = le32(0x44);
        entry.right = le32(0x48);
        entry.child = le32(0x4C);
        entry.start = le32(0x74);
        entry.size = le32(0x78);
        if (major == 4)
            entry.size |= std::uint64_t(le32(0x7C)) << 32; // version 3 leaves the high half undefined
        m_entries.push_back(entry);
    }
    // Entry 0 must be the root (type 5): rootChildren and the mini stream both start from it.
    if (m_entries.empty() || m_entries.front().type != 5)
        throw CompoundFileError(QStringLiteral("the directory has no root entry"));

    // Small streams live in the mini stream (the root entry's chain), allocated by the mini table.
    const std::uint32_t miniFatStart = u32(0x3C);
    if (miniFatStart != EndOfChain && miniFatStart != FreeSector) {
        // The mini table is read up to its sector count from the header times the sector size, so
        // a longer chain is cut off there.
        const QByteArray table = readChain(miniFatStart, qint64(u32(0x40)) * m_sectorSize);
        for (qint64 at = 0; at + 4 <= table.size(); at += 4) {
            const auto *p = reinterpret_cast<const unsigned char *>(table.constData() + at);
            m_miniFat.push_back(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                                | std::uint32_t(p[3]) << 24);
        }
        const Entry &root = m_entries.front();
        if (root.start != EndOfChain)
            m_miniStream = readChain(root.start, std::min<qint64>(qint64(root.size), m_data.size()));
    }
}

// Walks depth first with an explicit stack. NoStream marks a missing link. Id 0 is the root, so it
// is rejected as a child, and the seen set throws on any shared or cyclic link. The order found is
// the walk order, not sorted.
std::vector<std::uint32_t> CompoundFile::rootChildren() const
{
    // The children of a storage form a tree through the left and right sibling links.
    std::vector<std::uint32_t> found;
    std::vector<std::uint32_t> pending{m_entries.front().child};
    std::set<std::uint32_t> seen;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == NoStream)
            continue;
        if (id >= m_entries.size() || id == 0 || !seen.insert(id).second)
            throw CompoundFileError(QStringLiteral("the directory tree is broken"));
        found.push_back(id);
        pending.push_back(m_entries[id].left);
        pending.push_back(m_entries[id].right);
    }
    return found;
}

QStringList CompoundFile::rootStreamNames() const
{
    QStringList names;
    for (const std::uint32_t id : rootChildren()) {
        // Only type 2 entries (streams) are listed; storages under the root are left out.
        if (m_entries[id].type == 2)
            names << m_entries[id].name;
    }
    return names;
}

QByteArray CompoundFile::readStreamHead(const QString &name, int maxBytes) const
{
    for (const std::uint32_t id : rootChildren()) {
        const Entry &entry = m_entries[id];
        if (entry.type != 2 || entry.name != name)
            continue;
        // A negative maxBytes becomes 0, and readChain then returns an empty array without
        // following the chain.
        const qint64 want = qint64(std::min<std::uint64_t>(entry.size, std::uint64_t(std::max(maxBytes, 0))));
        // The stream's stated size chooses the table. With a cutoff of 4096, a 100-byte stream is
        // read through the mini table and the mini stream, and a 5000-byte stream through the main
        // table and the file.
        if (entry.size < m_miniCutoff)
            return readChain(entry.start, want, true);
        return readChain(entry.start, want);
    }
    // A missing stream gives the same empty array as a request for zero bytes.
    return {};
}

} // namespace orv::engine::convert
