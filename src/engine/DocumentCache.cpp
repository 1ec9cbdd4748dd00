// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DocumentCache.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace orv::engine {

namespace {

QString keyOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

bool DocumentCache::identify(const QString &path, FileIdentity &identity)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    identity.size = qint64(status.st_size);
    identity.mtimeNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.ctimeNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    identity.inode = quint64(status.st_ino);
    identity.device = quint64(status.st_dev);
    return true;
}

std::shared_ptr<Document> DocumentCache::open(const QString &path)
{
    const QString key = keyOf(path);
    FileIdentity identity;
    const bool known = identify(path, identity);
    if (known) {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.constFind(key);
        if (it != m_entries.constEnd() && it->identity == identity && (it->held || !it->document->isModified()))
            return it->document;
    }
    // Opening may take a while; other paths go on meanwhile.
    std::shared_ptr<Document> document = openDocument(path);
    const std::lock_guard lock(m_mutex);
    if (known)
        m_entries.insert(key, Entry{identity, document});
    else
        m_entries.remove(key);
    return document;
}

void DocumentCache::saveAs(const std::shared_ptr<Document> &document, const QString &path,
                           Document::Compression compression)
{
    const QString key = keyOf(path);
    {
        // Whatever was cached for the target is about to be outdated, also if the save fails half way.
        // The document stops standing for any other file too: once it differs from that file,
        // handing it out for it would be wrong.
        const std::lock_guard lock(m_mutex);
        m_entries.remove(key);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->document == document)
                it = m_entries.erase(it);
            else
                ++it;
        }
    }
    document->saveAs(path, compression);
    FileIdentity identity;
    if (!identify(path, identity))
        return;
    const std::lock_guard lock(m_mutex);
    m_entries.insert(key, Entry{identity, document});
}

bool DocumentCache::hold(const std::shared_ptr<Document> &document, const QString &path)
{
    FileIdentity identity;
    if (!identify(path, identity))
        return false;
    const std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(keyOf(path));
    if (it == m_entries.end() || it->document != document || !(it->identity == identity))
        return false;
    it->held = true;
    return true;
}

void DocumentCache::forget(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    m_entries.remove(keyOf(path));
}

int DocumentCache::size() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

} // namespace orv::engine
