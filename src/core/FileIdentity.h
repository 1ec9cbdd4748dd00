// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

struct stat;

namespace orv::core {

// Which file a path names and how it stood: device, inode, size, and modification and change times
// (to the nanosecond). Two equal identities mean nobody saved, replaced or deleted the file in
// between; the change time cannot be set back by anyone, so even a write that restores the
// modification time shows.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = -1;
    qint64 ctimeNs = -1;

    // The identity of what path names now (links followed), or none when it cannot be examined.
    static std::optional<FileIdentity> of(const QString &path);
    // The identity of the entry name in the opened folder itself (a link is not followed), or none.
    static std::optional<FileIdentity> ofEntry(int folderFd, const QString &name);
    static FileIdentity of(const struct stat &info);

    // The same file (device and inode), however it stands now.
    bool sameFile(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
    bool operator==(const FileIdentity &other) const;
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

} // namespace orv::core
