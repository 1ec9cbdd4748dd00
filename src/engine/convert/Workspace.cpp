// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/convert/Workspace.h"

#include "core/ErrorReport.h"
#include "core/ProcessFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#include <sys/stat.h>

namespace orv::engine::convert {

namespace {

// The workspace, once made.
std::atomic<Workspace *> g_made{nullptr};
// Held while the workspace is made, and for good once a stopping program has removed it, so that
// no thread makes a new one in the moment before the program ends.
std::mutex g_lifeMutex;

// A cached copy lives alone in its scratch folder.
void removeCopy(const QString &copy)
{
    // The file goes first, so that rmdir, which removes only an empty folder, can take the scratch
    // folder too.
    QFile::remove(copy);
    QDir().rmdir(QFileInfo(copy).absolutePath());
}

} // namespace

// The path is made absolute, so the same file reached by different relative paths gives equal
// stamps. When stat fails the defaults stay: size -1, mtime -1, inode 0. Example: a write at 2 s
// and 5 ns gives an mtimeNs of 2000000005.
FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    stamp.path = QFileInfo(path).absoluteFilePath();
    struct stat info {};
    if (::stat(QFile::encodeName(stamp.path).constData(), &info) == 0) {
        stamp.size = qint64(info.st_size);
        stamp.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.inode = quint64(info.st_ino);
    }
    return stamp;
}

bool FileStamp::operator==(const FileStamp &other) const
{
    // Every field must match. A file with the same size and time but on another inode, for example
    // one renamed over the original, counts as different content.
    return path == other.path && size == other.size && mtimeNs == other.mtimeNs && inode == other.inode;
}

// Once the constructor has published the instance, callers return without locking. The first
// callers take g_lifeMutex, so none of them can construct the workspace after removeNow has taken
// that mutex for good.
Workspace &Workspace::instance()
{
    if (Workspace *made = g_made.load())
        return *made;
    const std::lock_guard<std::mutex> lock(g_lifeMutex);
    static Workspace workspace;
    return workspace;
}

namespace {

const QString &rootPrefix()
{
    static const QString prefix = QStringLiteral("orvanite-convert");
    return prefix;
}

// The workspace's folder name; the folders of processes that were killed are removed first.
QString newRootTemplate()
{
    // Runs in the constructor's initializer, so the leftovers of killed processes are cleared
    // before this process's own folder is created.
    Workspace::removeStaleFolders();
    return core::ProcessFolderTemplate(QDir::tempPath(), rootPrefix());
}

} // namespace

void Workspace::removeStaleFolders()
{
    core::RemoveStaleProcessFolders(QDir::tempPath(), rootPrefix());
}

// Publishing this lets later instance() calls skip the mutex.
Workspace::Workspace() : m_root(newRootTemplate())
{
    g_made.store(this);
}

void Workspace::removeNow()
{
    // Never unlocked: the program ends now, and a thread that was about to make the workspace waits.
    g_lifeMutex.lock();
    Workspace *workspace = g_made.load();
    if (!workspace)
        return;
    QMutexLocker lock(&workspace->m_mutex);
    // Set under m_mutex; newScratchDir and temporaryDir test it under the same mutex and refuse
    // from now on.
    workspace->m_removed = true;
    if (workspace->m_root.isValid())
        QDir(workspace->m_root.path()).removeRecursively();
}

QString Workspace::profileDir() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("profile"));
}

QString Workspace::newScratchDir()
{
    QMutexLocker lock(&m_mutex);
    if (!m_root.isValid())
        throw core::Failure(QStringLiteral("cannot create a temporary folder for conversions: ") + m_root.errorString());
    if (m_removed)
        throw core::Failure(QStringLiteral("the program is stopping"));
    // Names run c1, c2, and so on. The counter only grows, so a failed mkpath never leads to a
    // reused name.
    const QString dir = QDir(m_root.path()).filePath(QStringLiteral("c%1").arg(++m_scratchCount));
    if (!QDir().mkpath(dir))
        throw core::Failure(QStringLiteral("cannot create the temporary folder ") + dir);
    return dir;
}

QString Workspace::temporaryDir()
{
    QMutexLocker lock(&m_mutex);
    if (m_removed)
        throw core::Failure(QStringLiteral("the program is stopping"));
    const QString dir = QDir(m_root.path()).filePath(QStringLiteral("tmp"));
    if (!m_root.isValid() || !QDir().mkpath(dir))
        throw core::Failure(QStringLiteral("cannot create the temporary folder ") + dir);
    return dir;
}

std::optional<QString> Workspace::cachedCopy(const FileStamp &stamp) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_cache.constFind(stamp.path);
    // A hit needs an entry under the absolute path, an equal stamp, and the copy still on disk. A
    // legacy file rewritten since its conversion misses and is converted afresh.
    if (found == m_cache.constEnd() || !(found->first == stamp) || !QFileInfo::exists(found->second))
        return std::nullopt;
    return found->second;
}

void Workspace::remember(const FileStamp &stamp, const QString &copy)
{
    QMutexLocker lock(&m_mutex);
    const auto old = m_cache.constFind(stamp.path);
    // The old copy is deleted only when it is a different file. Remembering the same copy under a
    // new stamp keeps it on disk.
    if (old != m_cache.constEnd() && old->second != copy)
        removeCopy(old->second);
    m_cache.insert(stamp.path, {stamp, copy});
}

void Workspace::markChanged(const QString &copy)
{
    QMutexLocker lock(&m_mutex);
    m_changed.insert(copy);
}

bool Workspace::isChanged(const QString &copy) const
{
    QMutexLocker lock(&m_mutex);
    return m_changed.contains(copy);
}

void Workspace::forget(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // The key is made absolute as FileStamp::of does, so a relative path still finds its entry.
    // The copy's mark in m_changed is left as it is.
    const auto old = m_cache.constFind(QFileInfo(path).absoluteFilePath());
    if (old != m_cache.constEnd()) {
        removeCopy(old->second);
        m_cache.erase(old);
    }
}

} // namespace orv::engine::convert
