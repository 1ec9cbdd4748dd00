// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "engine/MemoryBudget.h"

#include <functional>
#include <map>
#include <memory>

struct zip;
using zip_t = struct zip;

namespace orv::engine {

// A zip package held in memory: lists and reads its entries with hard size bounds, and writes a
// copy in which some entries are replaced while every other entry keeps its stored bytes as they
// are (nothing is decompressed and compressed again). Entry names are only ever used as names,
// never as file paths.
class ZipPackage
{
public:
    // Upper bounds for what reading may inflate; the zip directory's sizes are checked against them
    // first, and the actual data is read with the same bound, since the directory may lie.
    struct Limits
    {
        qint64 maxEntrySize = qint64(512) * 1024 * 1024;
        qint64 maxTotalSize = qint64(512) * 1024 * 1024;
        // The memory budget of the whole document (see MemoryBudget).
        qint64 maxMemory = MaxDocumentMemory;
    };

    enum class Compression { Store, Fast, Full };

    // Opens the zip held in data. documentName names the document in error messages.
    // Throws orv::Failure when data is not a readable zip, when two entries have the same name (the
    // package could be read from one and written to the other), or when the file alone needs more
    // memory than the document's budget (it is held, and copied once more while a new package is
    // written).
    ZipPackage(QByteArray data, QString documentName, Limits limits);
    ZipPackage(QByteArray data, QString documentName);
    ~ZipPackage();
    ZipPackage(ZipPackage &&) noexcept;
    ZipPackage &operator=(ZipPackage &&) noexcept;
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    const QString &documentName() const { return m_documentName; }
    const QByteArray &data() const { return m_data; }

    QStringList entryNames() const;
    // The stored name of an entry, matched without regard to ASCII letter case (package part names
    // are case-insensitive); empty when there is none.
    QString findEntry(const QString &name) const;
    bool contains(const QString &name) const { return !findEntry(name).isEmpty(); }

    // The uncompressed bytes of an entry, checked against its checksum and the limits. The entry's
    // memory, and that of its copies made on a save, is taken from the budget before it is inflated. Throws orv::Failure naming the document, the entry and the cause.
    QByteArray read(const QString &name) const;

    // Reads every entry not read before to its end, without keeping the data, so that a damaged
    // entry (wrong checksum, wrong size, beyond the limits) is found before the package is copied
    // into a new one.
    // Throws orv::Failure naming the document, the entry and the cause.
    void verifyAll() const;

    // A new zip: the entries of this one in their order, with the entries named in replacements
    // (stored names) given new contents compressed as asked. The new zip is handed to sink piece by
    // piece (sink returns false to stop: the write failed). The replacements are released as soon as
    // they are compressed. Throws orv::Failure.
    using Sink = std::function<bool(const char *data, qint64 size)>;
    void rewriteTo(std::map<QString, QByteArray> replacements, Compression compression, const Sink &sink) const;
    QByteArray rewritten(std::map<QString, QByteArray> replacements, Compression compression) const;

    // The memory this document may still take; the parts read from it take theirs from it, too.
    MemoryBudget &budget() const { return m_budget; }

private:
    struct ZipCloser
    {
        void operator()(zip_t *archive) const;
    };

    QByteArray m_data;
    QString m_documentName;
    Limits m_limits;
    std::unique_ptr<zip_t, ZipCloser> m_archive;
    QHash<QString, qint64> m_indexByFoldedName;
    // Reads entry index, handing each chunk to sink (which may be null); returns the byte count.
    qint64 readEntry(qint64 index, const QString &name, QByteArray *sink) const;
    mutable qint64 m_totalRead = 0;
    mutable QSet<qint64> m_readEntries; // entries read in full, so known to be sound
    mutable MemoryBudget m_budget;
};

} // namespace orv::engine
