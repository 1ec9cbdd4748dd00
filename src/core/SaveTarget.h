// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileIdentity.h"

#include <QString>

#include <memory>
#include <optional>

namespace orv::core {

// A folder held open, so that everything done in it (reading a document, creating and renaming the
// new file of a save) happens in the folder that was chosen, whatever is renamed or replaced by a
// link meanwhile.
class OpenFolder
{
public:
    // Opens the folder at path; links on the way are followed (the user named the path). Throws
    // orv::Failure naming the folder and the cause.
    explicit OpenFolder(const QString &path);
    ~OpenFolder();
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;

    int fd() const { return m_fd; }
    const QString &path() const { return m_path; }
    // The folder's device and inode.
    const FileIdentity &identity() const { return m_identity; }

private:
    QString m_path;
    int m_fd = -1;
    FileIdentity m_identity;
};

// Where an atomic save puts its file, and what it may replace there.
//
// Made from a path alone, the save goes to the folder of the path as it stands when the save starts,
// a symbolic link named as the path is followed (the file it leads to is replaced) and an existing
// file is replaced: that is for files of this program's own (working copies).
//
// Made from an opened folder and a name, the file is created and renamed relative to that folder and
// never through a link: a link standing at the name is refused, not followed, and so is anything
// that is not a regular file. With expected, the file at the name must still be that file, as it was
// read (device, inode, size and times), after the new file is written and just before it is renamed
// over it: a save of someone else's that landed meanwhile is never lost. Without replaceExisting, the
// save fails when any file stands at the name, also one that appears while the new file is written.
class SaveTarget
{
public:
    SaveTarget(const QString &path); // NOLINT: a bare path is the common case
    SaveTarget(std::shared_ptr<const OpenFolder> folder, const QString &name, const QString &shownPath);

    SaveTarget &expecting(const FileIdentity &identity);
    SaveTarget &replacingExisting(bool replace);

    // The path as the user knows it: in messages, and as the key of what was saved.
    const QString &path() const { return m_path; }
    // Null for a target made from a path alone.
    const std::shared_ptr<const OpenFolder> &folder() const { return m_folder; }
    const QString &name() const { return m_name; }
    const std::optional<FileIdentity> &expected() const { return m_expected; }
    bool replacesExisting() const { return m_replaceExisting; }

    // Why a save did not replace its target.
    static QString changedText(const QString &document);
    static QString linkText(const QString &path);
    static QString existsText(const QString &path);
    static QString notRegularText(const QString &path);

private:
    QString m_path;
    std::shared_ptr<const OpenFolder> m_folder;
    QString m_name;
    std::optional<FileIdentity> m_expected;
    bool m_replaceExisting = true;
};

} // namespace orv::core
