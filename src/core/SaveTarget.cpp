// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SaveTarget.h"

#include "core/ErrorReport.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::core {

OpenFolder::OpenFolder(const QString &path) : m_path(path)
{
    // O_DIRECTORY makes the open fail for anything that is not a folder; O_CLOEXEC keeps the
    // descriptor out of programs started with exec.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        throw Failure(QStringLiteral("Cannot open the folder %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(m_fd);
        throw Failure(QStringLiteral("Cannot examine the folder %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    // Taken from the open descriptor, so the identity is that of the folder actually held,
    // whatever the path names later.
    m_identity = FileIdentity::of(info);
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// A path-only target has no folder, an empty name, no expected identity and replaces an existing
// file.
SaveTarget::SaveTarget(const QString &path) : m_path(path)
{
}

SaveTarget::SaveTarget(std::shared_ptr<const OpenFolder> folder, const QString &name, const QString &shownPath)
    : m_path(shownPath), m_folder(std::move(folder)), m_name(name)
{
}

// Returns the target itself so that calls chain: SaveTarget(folder, name,
// shown).expecting(id).replacingExisting(false).
SaveTarget &SaveTarget::expecting(const FileIdentity &identity)
{
    m_expected = identity;
    return *this;
}

SaveTarget &SaveTarget::replacingExisting(bool replace)
{
    m_replaceExisting = replace;
    return *this;
}

QString SaveTarget::changedText(const QString &document)
{
    return QStringLiteral("%1 changed while being checked (it was saved, replaced or deleted meanwhile); it was "
                          "left as it is and the corrections were not saved.")
        .arg(document);
}

QString SaveTarget::linkText(const QString &path)
{
    return QStringLiteral("%1 is a symbolic link; it was not replaced.").arg(path);
}

QString SaveTarget::existsText(const QString &path)
{
    return QStringLiteral("%1 already exists; it was not replaced.").arg(path);
}

QString SaveTarget::notRegularText(const QString &path)
{
    return QStringLiteral("%1 is not a regular file; it was not replaced.").arg(path);
}

} // namespace orv::core
