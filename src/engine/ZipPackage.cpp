// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ZipPackage.h"

#include "engine/EngineError.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace orv::engine {

namespace {

// Frees a source that no archive has taken yet, on every path out of its scope.
struct SourceFree
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

struct FileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileClose>;

// Owns one zip_error_t for a single call, initialising it and releasing it together with its
// message text.
struct ErrorHolder
{
    zip_error_t error;
    ErrorHolder() { zip_error_init(&error); }
    ~ErrorHolder() { zip_error_fini(&error); }
    ErrorHolder(const ErrorHolder &) = delete;
    ErrorHolder &operator=(const ErrorHolder &) = delete;
    QString text() { return QString::fromUtf8(zip_error_strerror(&error)); }
};

// The three causes a user is most likely to meet get their own wording; any other code falls back
// to libzip's message.
QString openFailureCause(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("it is not a zip package (no zip directory found; the file may be truncated)");
    case ZIP_ER_INCONS:
        return QStringLiteral("the zip package is damaged (its directory is inconsistent)");
    case ZIP_ER_MEMORY:
        return QStringLiteral("not enough memory to read the zip package");
    default: {
        ErrorHolder holder;
        // Setting the code with a system error of 0 is enough for libzip to render its text.
        zip_error_set(&holder.error, code, 0);
        return QStringLiteral("the zip package cannot be read (%1)").arg(holder.text());
    }
    }
}

// Package part names compare without regard to ASCII case; a leading "/" is not part of an entry name.
QString foldName(const QString &name)
{
    // Only one leading slash is dropped, and only A to Z are lowered: "/Word/Document.XML" folds
    // to "word/document.xml", and other letters keep their case.
    QString folded = name.startsWith(QLatin1Char('/')) ? name.mid(1) : name;
    for (QChar &c : folded) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

} // namespace

void ZipPackage::ZipCloser::operator()(zip_t *archive) const
{
    zip_discard(archive);
}

ZipPackage::ZipPackage(QByteArray data, QString documentName)
    : ZipPackage(std::move(data), std::move(documentName), Limits{})
{
}

ZipPackage::ZipPackage(QByteArray data, QString documentName, Limits limits)
    : m_data(std::move(data)), m_documentName(std::move(documentName)), m_limits(limits), m_budget(limits.maxMemory)
{
    // An empty file is refused before libzip sees it.
    if (m_data.isEmpty())
        failDocument(m_documentName, QStringLiteral("the file is empty (0 bytes)"));

    ErrorHolder holder;
    // With freep 0, the source reads m_data's bytes in place and neither copies nor frees them.
    SourcePtr source(zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &holder.error));
    if (!source)
        failDocument(m_documentName, QStringLiteral("the zip package cannot be read (%1)").arg(holder.text()));
    zip_t *archive = zip_open_from_source(source.get(), ZIP_RDONLY, &holder.error);
    if (!archive)
        failDocument(m_documentName, openFailureCause(zip_error_code_zip(&holder.error)));
    // Released only once zip_open_from_source has succeeded; if opening fails, the SourcePtr still
    // frees the source.
    source.release(); // the archive owns it now
    m_archive.reset(archive);

    // Held, copied for a new package, and the new package itself.
    if (!m_budget.take(3 * m_data.size()))
        failDocument(m_documentName, m_budget.refusal(QStringLiteral("the file is %1, and it is held three times "
                                                                     "while it is saved")
                                                          .arg(MemoryBudget::sizeText(m_data.size()))));

    // Builds the index from folded names to entry numbers; an entry that libzip cannot name is
    // left out of it.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const QString stored = QString::fromUtf8(name);
        const QString folded = foldName(stored);
        const auto at = m_indexByFoldedName.constFind(folded);
        // Two entries whose names fold alike fail the package. The message names both spellings
        // when they differ, such as "a.xml" and "A.xml", and just one when they are identical.
        if (at != m_indexByFoldedName.constEnd()) {
            const QString first = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(*at), ZIP_FL_ENC_GUESS));
            failDocument(m_documentName,
                         QStringLiteral("the zip package is damaged (it holds two entries named \"%1\"%2; a "
                                        "package may hold a name only once)")
                             .arg(first, first == stored ? QString() : QStringLiteral(" and \"%1\"").arg(stored)));
        }
        m_indexByFoldedName.insert(folded, i);
    }
}

ZipPackage::~ZipPackage() = default;
ZipPackage::ZipPackage(ZipPackage &&) noexcept = default;
ZipPackage &ZipPackage::operator=(ZipPackage &&) noexcept = default;

// Stored names, in archive order, skipping any entry without a readable name.
QStringList ZipPackage::entryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char *name = zip_get_name(m_archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

// Gives the name as stored for a match that ignores ASCII case, or an empty string when nothing
// matches.
QString ZipPackage::findEntry(const QString &name) const
{
    const auto it = m_indexByFoldedName.constFind(foldName(name));
    if (it == m_indexByFoldedName.constEnd())
        return {};
    return QString::fromUtf8(zip_get_name(m_archive.get(), zip_uint64_t(*it), ZIP_FL_ENC_GUESS));
}

// Counts the bytes toward the total limit and marks the entry as read, so verifyAll does not
// decompress it a second time.
QByteArray ZipPackage::read(const QString &name) const
{
    const auto it = m_indexByFoldedName.constFind(foldName(name));
    if (it == m_indexByFoldedName.constEnd())
        failDocument(m_documentName, QStringLiteral("the package has no part \"%1\"").arg(name));
    QByteArray bytes;
    const qint64 size = readEntry(*it, name, &bytes);
    m_totalRead += size;
    m_readEntries.insert(*it);
    return bytes;
}

// Decompresses every entry not yet read and discards its bytes, so that damage or an excess over
// the total limit is found anywhere in the package. Entries read before are already counted in
// m_totalRead.
void ZipPackage::verifyAll() const
{
    qint64 total = m_totalRead;
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (m_readEntries.contains(i))
            continue;
        const char *raw = zip_get_name(m_archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // An unnamed entry is named by its index in messages, such as "#4".
        const QString name = raw ? QString::fromUtf8(raw) : QStringLiteral("#%1").arg(i);
        total += readEntry(i, name, nullptr);
        if (total > m_limits.maxTotalSize)
            failDocument(m_documentName, QStringLiteral("the package is too large uncompressed (more than %1 bytes)")
                                             .arg(m_limits.maxTotalSize));
    }
}

// Reads one entry into sink, or only checks it when sink is null; returns the number of bytes the
// stream held. Only reads with a sink take from the memory budget.
qint64 ZipPackage::readEntry(qint64 entry, const QString &name, QByteArray *sink) const
{
    const zip_uint64_t index = zip_uint64_t(entry);
    zip_t *archive = m_archive.get();

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        failDocument(m_documentName, QStringLiteral("the zip package is damaged (no size for \"%1\")").arg(name));
    // The allowance is the smaller of the entry limit and what is left of the total, floored at 0.
    // For example, a 100 MB entry limit with 30 MB of a 50 MB total already read allows 20 MB.
    const qint64 budget = std::min(m_limits.maxEntrySize, m_limits.maxTotalSize - m_totalRead);
    if (stat.size > zip_uint64_t(std::max<qint64>(budget, 0)))
        failDocument(m_documentName,
                     QStringLiteral("the part \"%1\" is too large (%2 bytes uncompressed)").arg(name).arg(stat.size));
    const qint64 declared = qint64(stat.size);
    // A part that is kept is written back on a save, and a working copy stores it uncompressed in
    // the new package, which is put together in memory: three copies.
    if (sink && !m_budget.take(3 * declared))
        failDocument(m_documentName, m_budget.refusal(QStringLiteral("the part \"%1\" is %2 uncompressed")
                                                          .arg(name, MemoryBudget::sizeText(declared))));

    FilePtr file(zip_fopen_index(archive, index, 0));
    if (!file)
        failDocument(m_documentName, QStringLiteral("the part \"%1\" cannot be read (%2)")
                                         .arg(name, QString::fromUtf8(zip_strerror(archive))));

    // Never more than the directory promised, plus one byte to notice a longer stream.
    QByteArray chunk;
    char *target = nullptr;
    // With a sink, bytes go straight into it, sized one past the declared size. Without one, they
    // pass through a reused 64 KiB buffer and are dropped.
    if (sink) {
        sink->resize(declared + 1);
        target = sink->data();
    } else {
        chunk.resize(64 * 1024);
    }
    qint64 filled = 0;
    // Stops at the end of the stream or once declared + 1 bytes have come, so a stream longer than
    // declared is caught without reading all of it.
    while (filled <= declared) {
        char *into = sink ? target + filled : chunk.data();
        const qint64 room = sink ? declared + 1 - filled : std::min<qint64>(chunk.size(), declared + 1 - filled);
        const zip_int64_t got = zip_fread(file.get(), into, zip_uint64_t(room));
        if (got < 0) {
            const QString cause = QString::fromUtf8(zip_file_strerror(file.get()));
            failDocument(m_documentName,
                         QStringLiteral("the zip package is damaged (%1 in \"%2\")").arg(cause, name));
        }
        if (got == 0)
            break;
        filled += got;
    }
    // A shorter stream and a longer one both fail: with 10 bytes declared, reading 9 or 11 is
    // refused.
    if (filled != declared)
        failDocument(m_documentName, QStringLiteral("the zip package is damaged (\"%1\" is not the size its "
                                                    "directory gives)").arg(name));
    // Drops the extra byte reserved for noticing a longer stream.
    if (sink)
        sink->truncate(filled);
    return filled;
}

// Collects rewriteTo's output in one array; its sink never refuses.
QByteArray ZipPackage::rewritten(std::map<QString, QByteArray> replacements, Compression compression) const
{
    QByteArray result;
    rewriteTo(std::move(replacements), compression, [&result](const char *data, qint64 size) {
        result.append(data, qsizetype(size));
        return true;
    });
    return result;
}

void ZipPackage::rewriteTo(std::map<QString, QByteArray> replacements, Compression compression, const Sink &sink) const
{
    // With nothing replaced, the original bytes go out unchanged, without building a new archive.
    if (replacements.empty()) {
        if (!sink(m_data.constData(), m_data.size()))
            failDocument(m_documentName, QStringLiteral("cannot write the new package"));
        return;
    }

    ErrorHolder holder;
    // The buffer source takes its own copy: writing replaces and frees the source's buffer.
    void *copy = std::malloc(size_t(m_data.size()));
    // With freep 1, the source frees the copy once it is created; the copy is freed here only when
    // creating the source fails.
    if (!copy)
        failDocument(m_documentName, QStringLiteral("not enough memory to write the new package"));
    std::memcpy(copy, m_data.constData(), size_t(m_data.size()));
    SourcePtr source(zip_source_buffer_create(copy, zip_uint64_t(m_data.size()), 1, &holder.error));
    if (!source) {
        std::free(copy);
        failDocument(m_documentName, QStringLiteral("cannot prepare the new package (%1)").arg(holder.text()));
    }
    zip_t *raw = zip_open_from_source(source.get(), 0, &holder.error);
    if (!raw)
        failDocument(m_documentName, openFailureCause(zip_error_code_zip(&holder.error)));
    // The archive now holds one reference; keep ours so the written bytes can be read back.
    zip_source_keep(source.get());
    std::unique_ptr<zip_t, ZipCloser> archive(raw);

    // Every failure while building names the step and gives libzip's message for the archive.
    const auto fail = [&](const QString &what) {
        failDocument(m_documentName,
                     QStringLiteral("cannot write the new package (%1: %2)")
                         .arg(what, QString::fromUtf8(zip_strerror(archive.get()))));
    };

    // Each name must match an entry of this package, ignoring ASCII case. Each replacement's bytes
    // are read in place, so the map must stay alive until zip_close has written them.
    for (const auto &[name, bytes] : replacements) {
        // By index, not by name: the new archive has the entries of this one in the same order.
        const auto found = m_indexByFoldedName.constFind(foldName(name));
        if (found == m_indexByFoldedName.constEnd())
            fail(name);
        const zip_int64_t index = *found;
        zip_source_t *content = zip_source_buffer(archive.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!content)
            fail(name);
        if (zip_file_replace(archive.get(), zip_uint64_t(index), content, 0) != 0) {
            // A failed replace leaves the content source with the caller, so it is freed here.
            zip_source_free(content);
            fail(name);
        }
        const bool store = compression == Compression::Store;
        // Full is deflate at zlib's default level, as word processors write their files.
        const zip_uint32_t level = compression == Compression::Fast ? 1 : 6;
        // Only replaced entries get the chosen method: Store uses no compression at level 0, and
        // the other modes deflate at level 1 for Fast and 6 for Full.
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     store ? 0 : level) != 0)
            fail(name);
    }

    // zip_close writes the whole new archive into the source's buffer, which the kept reference
    // lets us read below.
    if (zip_close(archive.get()) != 0)
        fail(QStringLiteral("closing"));
    archive.release(); // zip_close freed it
    // The replaced parts are needed only until zip_close has written them; clearing the map frees
    // them before the read-back.
    replacements.clear();

    if (zip_source_open(source.get()) != 0)
        failDocument(m_documentName, QStringLiteral("cannot read back the new package"));
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    bool written = true;
    // Copies the new archive to sink in 256 KiB chunks; a sink that returns false stops the copy,
    // and the package then fails.
    while (written) {
        const zip_int64_t got = zip_source_read(source.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0) {
            zip_source_close(source.get());
            failDocument(m_documentName, QStringLiteral("cannot read back the new package"));
        }
        if (got == 0)
            break;
        written = sink(chunk.constData(), got);
    }
    zip_source_close(source.get());
    if (!written)
        failDocument(m_documentName, QStringLiteral("cannot write the new package"));
}

} // namespace orv::engine
