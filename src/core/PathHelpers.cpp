// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PathHelpers.h"

#include "core/ErrorReport.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::core {

namespace {

// Throws Failure "Overflow" with code 6 only when the string is longer than PathPositionLimit; a
// string of exactly 32767 characters still passes.
void checkPositionRange(const QString &text)
{
    if (text.size() > PathPositionLimit)
        throw Failure(QStringLiteral("Overflow"), 6);
}

// One pass, left to right, without overlapping: "///" becomes "//".
QString collapseDoubledSeparators(QString text)
{
    // QString::replace scans left to right without overlapping, so "a///b" has its first pair
    // replaced and keeps the third separator: "a//b".
    const QString doubled = QString(2, PathSeparator);
    return text.replace(doubled, PathSeparatorText());
}

} // namespace

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool FileExists(const QString &path)
{
    // An empty path is answered without calling stat.
    if (path.isEmpty())
        return false;
    struct stat info {};
    // stat follows links, so a link whose target is missing counts as absent.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<bool> IsFolder(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat info {};
    // Any stat failure (missing entry, no right to search a folder on the way) gives no value
    // rather than false.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return S_ISDIR(info.st_mode);
}

QString GetFileName(const QString &path)
{
    // "/a/b.txt" has its last separator at 2 and gives "b.txt"; "/a/" gives "".
    const qsizetype last = path.lastIndexOf(PathSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

QString GetFolderPart(const QString &path)
{
    checkPositionRange(path);
    // "/a/b.txt" gives "/a/"; "b.txt" gives "".
    const qsizetype last = path.lastIndexOf(PathSeparator);
    return last < 0 ? QString() : path.left(last + 1);
}

QString RemoveExtension(const QString &name)
{
    checkPositionRange(name);
    // A dot at 0 is not taken as an extension: ".profile" stays whole, "a.b.c" gives "a.b".
    const qsizetype lastDot = name.lastIndexOf(u'.');
    return lastDot >= 1 ? name.left(lastDot) : name;
}

QString GetExtension(const QString &path)
{
    checkPositionRange(path);
    const qsizetype lastDot = path.lastIndexOf(u'.');
    return lastDot < 0 ? path : path.mid(lastDot + 1);
}

QString FixBackslashes(const QString &path)
{
    // A path not starting with a separator is only collapsed: "a//b" gives "a/b".
    if (!path.startsWith(PathSeparator))
        return collapseDoubledSeparators(path);
    qsizetype first = 0;
    // Counts the whole leading run: "///a//b" sets first to 3, and the rest "a//b" collapses to
    // "a/b", giving "/a/b".
    while (first < path.size() && path.at(first) == PathSeparator)
        ++first;
    // POSIX has no network prefix: the leading run collapses to the root separator.
    return PathSeparator + collapseDoubledSeparators(path.mid(first));
}

void DeleteFileQuietly(const QString &path)
{
    QCoreApplication::processEvents();
    // The catch also swallows the Failure that ForceDeleteFile throws when the fallback cannot
    // delete either.
    try {
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            ForceDeleteFile(path);
    } catch (...) {
        // Deliberately silent: callers use this for clean-up that may legitimately fail.
    }
}

void ForceDeleteFile(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    // lstat examines a link itself, so a link is unlinked rather than its target, and a dangling
    // link is still found.
    if (::lstat(encoded.constData(), &info) != 0)
        throw Failure(QStringLiteral("File not found: %1").arg(path), 53);
    if (S_ISDIR(info.st_mode))
        throw Failure(QStringLiteral("Path is a folder, not a file: %1").arg(path), 53);
    // Read-only files need nothing extra here: on POSIX only the folder's rights govern unlink.
    if (::unlink(encoded.constData()) != 0) {
        // errno is saved before the QString calls, which may change it; permission errors get code
        // 70, every other cause 75.
        const int error = errno;
        throw Failure(QStringLiteral("Could not delete %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                      error == EACCES || error == EPERM ? 70 : 75);
    }
}

} // namespace orv::core
