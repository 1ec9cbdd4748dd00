#pragma once

#include "engine/Document.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace orv::word::engine {

// Keeps opened documents between calls on the same unchanged file, so a series of replace-and-save
// cycles on one working copy parses it once. A file counts as unchanged while its size, modification
// time (in nanoseconds), inode and device are those seen when it was opened or saved through the
// cache. Safe to use from several threads at once, as long as each document is used by one thread at
// a time (threads work on different paths).
class DocumentCache
{
public:
    // The document at path: the cached one when the file is unchanged and the cached document has no
    // unsaved replacements, otherwise freshly opened (and cached). Throws orv::Failure like
    // openDocument.
    std::shared_ptr<Document> open(const QString &path);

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
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const FileIdentity &other) const
        {
            return size == other.size && mtimeNs == other.mtimeNs && inode == other.inode && device == other.device;
        }
    };
    struct Entry
    {
        FileIdentity identity;
        std::shared_ptr<Document> document;
    };

    static bool identify(const QString &path, FileIdentity &identity);

    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace orv::word::engine
