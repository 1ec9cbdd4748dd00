// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Document.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace orv::engine {

// Keeps opened documents between calls on the same unchanged file, so a series of replace-alls on
// one working copy parses it once, and may hold a changed document in memory in place of its file,
// so that they write it once. A file counts as unchanged while its size, modification and change
// times (in nanoseconds), inode and device are those seen when it was opened or saved through the
// cache. Safe to use from several threads at once, as long as each document is used by one thread at
// a time (threads work on different paths).
class DocumentCache
{
public:
    // The document at path: the cached one when the file is unchanged and the cached document has no
    // unsaved replacements or is held (see hold), otherwise freshly opened (and cached). Throws
    // orv::Failure like openDocument.
    std::shared_ptr<Document> open(const QString &path);

    // document, opened from path through this cache and changed since, stands for path from now on
    // without being written: open(path) hands it out while the file stays as it was. Returns false
    // (and holds nothing) when document is not the one cached for path or the file has changed
    // since; the caller then saves it.
    bool hold(const std::shared_ptr<Document> &document, const QString &path);

    // Saves document to path (see Document::saveAs) and records it as the document of path.
    void saveAs(const std::shared_ptr<Document> &document, const QString &path, Document::Compression compression);

    // Drops the entry of path, if any.
    void forget(const QString &path);

    int size() const;

private:
    struct FileIdentity
    {
        qint64 size = -1;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0; // no one can set it: a file written again always gets a new one
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const FileIdentity &other) const
        {
            return size == other.size && mtimeNs == other.mtimeNs && ctimeNs == other.ctimeNs
                && inode == other.inode && device == other.device;
        }
    };
    struct Entry
    {
        FileIdentity identity;
        std::shared_ptr<Document> document;
        bool held = false; // its changes are not in the file
    };

    static bool identify(const QString &path, FileIdentity &identity);

    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace orv::engine
