// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace orv::engine::convert {

// Thrown when a file carries the compound-file signature but its structure cannot be read.
class CompoundFileError : public std::runtime_error
{
public:
    explicit CompoundFileError(const QString &cause) : std::runtime_error(cause.toStdString()), m_cause(cause) {}
    const QString &cause() const { return m_cause; }

private:
    QString m_cause;
};

// Just enough of an OLE compound file (the container of Word 97-2003 documents and of encrypted
// Office packages) to list the streams at its root and read the first bytes of one. Every sector
// number, chain and size read from the file is checked before use: a damaged file throws
// CompoundFileError, never reads out of bounds and never loops.
class CompoundFile
{
public:
    static bool hasSignature(const QByteArray &head);

    // Parses the container held in data (the whole file). Throws CompoundFileError.
    explicit CompoundFile(QByteArray data);

    // The names of the streams directly under the root storage.
    QStringList rootStreamNames() const;

    // Up to maxBytes from the start of the named root stream; an empty array when there is no such
    // stream. Throws CompoundFileError when the stream's chain is broken.
    QByteArray readStreamHead(const QString &name, int maxBytes) const;

private:
    struct Entry {
        QString name;
        std::uint8_t type = 0; // 1 storage, 2 stream, 5 root
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    std::uint32_t u32(qint64 offset) const;
    std::uint16_t u16(qint64 offset) const;
    qint64 sectorOffset(std::uint32_t sector) const;
    // Follows a chain through the file's sectors (or, for mini, through the mini stream) and
    // returns up to maxBytes of its content.
    QByteArray readChain(std::uint32_t start, qint64 maxBytes, bool mini = false) const;
    std::vector<std::uint32_t> rootChildren() const;

    QByteArray m_data;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    std::uint32_t m_miniCutoff = 4096;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

} // namespace orv::engine::convert
