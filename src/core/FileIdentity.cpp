// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace orv::core {

FileIdentity FileIdentity::of(const struct stat &info)
{
    FileIdentity identity;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
    // Seconds and nanoseconds fold into one count. For example, 2 s and 5 ns gives 2000000005.
    identity.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.ctimeNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return identity;
}

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info {};
    // An empty path or a failed stat yields no identity, rather than the default one with -1
    // fields.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return of(info);
}

std::optional<FileIdentity> FileIdentity::ofEntry(int folderFd, const QString &name)
{
    struct stat info {};
    // The name is looked up relative to folderFd, and AT_SYMLINK_NOFOLLOW describes a link itself,
    // not its target.
    if (name.isEmpty() || ::fstatat(folderFd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return of(info);
}

bool FileIdentity::operator==(const FileIdentity &other) const
{
    // All five fields must match; sameFile compares only device and inode.
    return device == other.device && inode == other.inode && size == other.size && mtimeNs == other.mtimeNs
        && ctimeNs == other.ctimeNs;
}

} // namespace orv::core
