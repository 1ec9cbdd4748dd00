// SPDX-License-Identifier: GPL-3.0-or-later
#include "doclist/FolderWalk.h"

#include "doclist/DocumentListModel.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "core/Prompts.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace orv::doclist {

namespace {

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Folder attribute values the walk refuses to descend into (hidden system folders).
bool isRefusedFolder(int attributes)
{
    return attributes == (AttrDirectory | AttrSystem | AttrHidden)
        || attributes == (AttrAlias | AttrDirectory | AttrSystem | AttrHidden);
}

bool isRootFolder(const QString &folder)
{
    return !folder.isEmpty() && folder.count(core::PathSeparator) == folder.size();
}

bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One folder of the file system, whatever path leads to it.
using FolderIdentity = std::pair<dev_t, ino_t>;
using VisitedFolders = std::set<FolderIdentity>;

// Whether the entry's type may name a folder once links are followed.
bool mayBeFolder(unsigned char type)
{
    return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

// Whether the entry's type may name a regular file once links are followed.
bool mayBeRegularFile(unsigned char type)
{
    return type == DT_REG || type == DT_LNK || type == DT_UNKNOWN;
}

enum class Listing { Done, Gone, Failed };

QString pathLimitReason()
{
    return QStringLiteral("its path is longer than the system's limit of %1 bytes").arg(WalkPathLimit);
}

// Appends the folder's sub-folders (folder + name + separator) to nextLevel, each one only if no
// earlier step of the walk has entered it already, and those left out for their names or path
// lengths to skips (when given). Gone means the folder denied listing or no longer exists; Failed
// means listing stopped for another reason.
Listing listSubFolders(const QString &folder, QStringList &nextLevel, VisitedFolders &visited, WalkSkips *skips)
{
    const QByteArray encoded = QFile::encodeName(folder);
    errno = 0;
    DirHandle dir(::opendir(encoded.constData()));
    if (!dir) {
        const int error = errno;
        return (error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR) ? Listing::Gone
                                                                                          : Listing::Failed;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            return errno == 0 ? Listing::Done : Listing::Failed;
        if (isDotEntry(entry->d_name) || !mayBeFolder(entry->d_type))
            continue;
        // Links are followed, like the system's folder listing; the identity is the target's.
        struct stat info {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, 0) != 0 || !S_ISDIR(info.st_mode))
            continue;
        QCoreApplication::processEvents();
        const QString name = QFile::decodeName(entry->d_name);
        const QString path = folder + name + core::PathSeparator;
        QString reason = OddNameReason(entry->d_name);
        if (reason.isEmpty() && EncodedPathLength(path) >= WalkPathLimit)
            reason = pathLimitReason();
        if (!reason.isEmpty()) {
            if (skips)
                skips->append({encoded + entry->d_name, true, reason});
            continue;
        }
        if (!visited.insert({info.st_dev, info.st_ino}).second)
            continue; // entered already, through another path or a link back up
        nextLevel.append(path);
    }
}

// Removes the first entry equal to folder; returns its position or -1.
qsizetype removeFirst(QStringList &folders, const QString &folder)
{
    const qsizetype position = folders.indexOf(folder);
    if (position >= 0)
        folders.removeAt(position);
    return position;
}

bool matchWildcard(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

int FileAttributes(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat linkInfo {};
    if (::lstat(encoded.constData(), &linkInfo) != 0)
        return -1;
    int attributes = 0;
    struct stat info = linkInfo;
    if (S_ISLNK(linkInfo.st_mode)) {
        attributes |= AttrAlias;
        if (::stat(encoded.constData(), &info) != 0)
            info = linkInfo; // a dangling link is only an alias
    }
    if (S_ISDIR(info.st_mode))
        attributes |= AttrDirectory;
    else if (S_ISREG(info.st_mode))
        attributes |= AttrArchive;
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(core::PathSeparator))
        trimmed.chop(1); // the walk's folders end in a separator: the name is the part before it
    if (core::GetFileName(trimmed).startsWith(u'.'))
        attributes |= AttrHidden;
    if (::access(encoded.constData(), W_OK) != 0)
        attributes |= AttrReadOnly;
    return attributes;
}

bool HasOddCharacters(const QString &name)
{
    for (const char32_t c : name.toUcs4()) {
        if (c < 32 || (c >= 127 && c <= 159) || c == U'?' || c == U'\uFFFD')
            return true;
    }
    return false;
}

QString OddNameReason(const QByteArray &raw)
{
    const QString name = QFile::decodeName(raw);
    if (QFile::encodeName(name) != raw)
        return QStringLiteral("its name holds bytes that are not valid UTF-8");
    if (name.contains(u'?'))
        return QStringLiteral("its name holds a \"?\"");
    if (HasOddCharacters(name))
        return QStringLiteral("its name holds a control character (such as a line break) or U+FFFD");
    return QString();
}

qsizetype EncodedPathLength(const QString &path)
{
    return QFile::encodeName(path).size();
}

QString NotReadableReason(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("it cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISDIR(info.st_mode))
        return QString();
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a named pipe, not a document; only regular files are checked");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("it is a socket, not a document; only regular files are checked");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("it is a device, not a document; only regular files are checked");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file; only regular files are checked");
    if (!FileIsAccessible(path))
        return QStringLiteral("it cannot be opened for reading");
    return QString();
}

bool FileIsAccessible(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The type first: opening a device node can have effects of its own (a tape rewinds, a
    // terminal becomes the controlling one), and a named pipe can block.
    struct stat before {};
    if (::stat(encoded.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    // Non-blocking, and checked again on the open file, in case the entry was replaced meanwhile.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

namespace {

// One level of the walk and, when recursing, every level below it.
void walkLevels(QStringList &colFolders, bool bRecurse, VisitedFolders &visited, WalkSkips *skips)
{
    core::ErrorTrap trap(QString::fromUtf16(FolderWalkLocation));
    QStringList nextLevel;

    trap.run(100, [&] { nextLevel.reserve(colFolders.size()); });

    for (qsizetype i = 0; i < colFolders.size(); ++i) {
        const QString folder = colFolders.at(i);
        if (core::IsFolder(folder) != std::optional<bool>(true) || EncodedPathLength(folder) >= WalkPathLimit)
            continue;
        QCoreApplication::processEvents();
        if (!isRootFolder(folder)) {
            const int attributes = FileAttributes(folder);
            if (attributes < 0) {
                const qsizetype removed = removeFirst(colFolders, folder);
                if (removed >= 0 && removed <= i)
                    --i;
                continue;
            }
            if (isRefusedFolder(attributes))
                continue;
        }
        if (listSubFolders(folder, nextLevel, visited, skips) == Listing::Gone) {
            const qsizetype removed = removeFirst(colFolders, folder);
            if (removed >= 0 && removed <= i)
                --i;
        }
    }

    if (trap.test(102, [&] { return bRecurse && !nextLevel.isEmpty(); }))
        trap.run(104, [&] { walkLevels(nextLevel, true, visited, skips); });

    for (const QString &folder : std::as_const(nextLevel)) {
        trap.run(106, [&] {
            if (core::IsFolder(folder) != std::optional<bool>(true))
                return;
            QCoreApplication::processEvents();
            if (isRootFolder(folder) || !isRefusedFolder(FileAttributes(folder)))
                colFolders.append(folder);
        });
    }
}

} // namespace

void GetSubDirectories2016(QStringList &colFolders, bool bRecurse, WalkSkips *skips)
{
    // The folders given are entered already: a link back to one of them is not followed.
    VisitedFolders visited;
    for (const QString &folder : std::as_const(colFolders)) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode))
            visited.insert({info.st_dev, info.st_ino});
    }
    walkLevels(colFolders, bRecurse, visited, skips);
}

QStringList GetFilesInFolder(const QString &folder, const QString &pattern, WalkSkips *skips)
{
    QString base = folder;
    if (!base.endsWith(core::PathSeparator))
        base += core::PathSeparator;
    errno = 0;
    DirHandle dir(::opendir(QFile::encodeName(base).constData()));
    if (!dir) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {}; // nothing to find, as a search in a missing folder finds nothing
        throw core::Failure(QStringLiteral("Cannot search the folder %1: %2")
                          .arg(folder, QString::fromLocal8Bit(std::strerror(error))),
                      error == EACCES || error == EPERM ? 70 : 75);
    }
    const bool matchAll = pattern == u"*.*" || pattern == u"*";
    const QString foldedPattern = pattern.toCaseFolded();
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break;
        // Folders are passed over by their type alone (the walk lists them); device nodes, pipes and
        // sockets are never opened; links and entries of unknown type are looked at (not opened)
        // by FileIsAccessible.
        if (isDotEntry(entry->d_name) || entry->d_type == DT_DIR)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!matchAll && !matchWildcard(name.toCaseFolded(), foldedPattern))
            continue;
        const QString path = base + name;
        // A lossy name would open another file or none, and a path beyond the limit opens nothing:
        // such a file cannot be named here.
        QString reason;
        if (QFile::encodeName(name) != entry->d_name)
            reason = OddNameReason(entry->d_name);
        else if (EncodedPathLength(path) >= WalkPathLimit)
            reason = pathLimitReason();
        if (!reason.isEmpty()) {
            if (skips)
                skips->append({QFile::encodeName(base) + entry->d_name, false, reason});
            continue;
        }
        if (mayBeRegularFile(entry->d_type) && FileIsAccessible(path)) {
            names.append(name);
            continue;
        }
        // Not a file that can be read: told, unless it is a folder reached through a link.
        if (skips) {
            const QString why = NotReadableReason(path);
            if (!why.isEmpty())
                skips->append({QFile::encodeName(base) + entry->d_name, false, why});
        }
    }
    // By name, letter case aside, as a file manager lists them: the order the folder happens to
    // keep its entries in says nothing to the user.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

namespace {

// The qualifying files of one entry of a folder list (the entry ends in the separator).
QStringList filesOfFolderEntry(const QString &entry, const QString &pattern, WalkSkips *skips = nullptr)
{
    constexpr int LockFileAttributes = AttrHidden | AttrArchive;
    QString folder = entry;
    folder.chop(1);
    QStringList paths;
    const QStringList names = GetFilesInFolder(folder, pattern, skips);
    for (const QString &name : names) {
        // GetFilesInFolder has looked at and opened every name it returns.
        const QString path = folder + core::PathSeparator + name;
        if (name.startsWith(u'~')) {
            if (skips)
                skips->append({QFile::encodeName(path), false,
                               QStringLiteral("its name begins with \"~\" (an office lock file, say)")});
            continue;
        }
        // Only a hidden name can carry exactly Hidden + Archive; spare the others the lookup.
        if (name.startsWith(u'.') && FileAttributes(path) == LockFileAttributes) {
            if (skips)
                skips->append({QFile::encodeName(path), false,
                               QStringLiteral("it is a hidden file that can be written (an office lock file, say)")});
            continue;
        }
        paths.append(core::FixBackslashes(path));
    }
    return paths;
}

} // namespace

QStringList CollectFolderFiles(const QStringList &colFolders, const QString &pattern, WalkSkips *skips)
{
    QStringList paths;
    for (const QString &entry : colFolders)
        paths += filesOfFolderEntry(entry, pattern, skips);
    return paths;
}

void AddFolderFiles(DocumentListModel &list, const QStringList &colFolders, const QString &pattern)
{
    for (const QString &entry : colFolders) {
        const QStringList paths = filesOfFolderEntry(entry, pattern);
        for (const QString &path : paths)
            list.AddDocument(path);
        // Keep the window painting while a large tree is appended.
        QCoreApplication::processEvents();
    }
}

QString BrowseForFolder(const QString &title, const QString &startFolder)
{
    QString folder = core::Prompts::instance().pickFolder(title, startFolder);
    while (folder.size() > 1 && folder.endsWith(core::PathSeparator))
        folder.chop(1);
    return folder;
}

} // namespace orv::doclist
