#include "doclist/FolderWalk.h"

#include "doclist/DocumentListModel.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "core/Prompts.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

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
    return !folder.isEmpty() && folder.count(PathSeparator) == folder.size();
}

bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Whether a directory entry is a folder; links are followed, like the system's folder listing.
bool entryIsFolder(const QByteArray &folder, const dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    const QByteArray full = folder + '/' + entry->d_name;
    return ::stat(full.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

enum class Listing { Done, Gone, Failed };

// Appends the folder's sub-folders (folder + name + separator) to nextLevel. Gone means the
// folder denied listing or no longer exists; Failed means listing stopped for another reason.
Listing listSubFolders(const QString &folder, QStringList &nextLevel)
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
        if (isDotEntry(entry->d_name) || !entryIsFolder(encoded, entry))
            continue;
        QCoreApplication::processEvents();
        const QString name = QFile::decodeName(entry->d_name);
        if (name.size() >= WalkNameLimit || HasOddCharacters(name))
            continue;
        nextLevel.append(folder + name + PathSeparator);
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
    while (trimmed.size() > 1 && trimmed.endsWith(PathSeparator))
        trimmed.chop(1); // the walk's folders end in a separator: the name is the part before it
    if (GetFileName(trimmed).startsWith(u'.'))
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

bool FileIsAccessible(const QString &path)
{
    // Non-blocking, so that a named pipe cannot stall the walk.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

bool MatchesPattern(const QString &name, const QString &pattern)
{
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    return matchWildcard(name.toCaseFolded(), pattern.toCaseFolded());
}

void GetSubDirectories2016(QStringList &colFolders, bool bRecurse)
{
    ErrorTrap trap(QString::fromUtf16(FolderWalkLocation));
    QStringList nextLevel;

    trap.run(100, [&] { nextLevel.reserve(colFolders.size()); });

    for (qsizetype i = 0; i < colFolders.size(); ++i) {
        const QString folder = colFolders.at(i);
        if (IsFolder(folder) != std::optional<bool>(true) || folder.size() >= WalkNameLimit)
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
        if (listSubFolders(folder, nextLevel) == Listing::Gone) {
            const qsizetype removed = removeFirst(colFolders, folder);
            if (removed >= 0 && removed <= i)
                --i;
        }
    }

    if (trap.test(102, [&] { return bRecurse && !nextLevel.isEmpty(); }))
        trap.run(104, [&] { GetSubDirectories2016(nextLevel, true); });

    for (const QString &folder : std::as_const(nextLevel)) {
        trap.run(106, [&] {
            if (IsFolder(folder) != std::optional<bool>(true))
                return;
            QCoreApplication::processEvents();
            if (isRootFolder(folder) || !isRefusedFolder(FileAttributes(folder)))
                colFolders.append(folder);
        });
    }
}

QStringList GetFilesInFolder(const QString &folder, const QString &pattern)
{
    QString base = folder;
    if (!base.endsWith(PathSeparator))
        base += PathSeparator;
    const QByteArray encoded = QFile::encodeName(base);
    errno = 0;
    DirHandle dir(::opendir(encoded.constData()));
    if (!dir) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {}; // nothing to find, as a search in a missing folder finds nothing
        throw Failure(QStringLiteral("Cannot search the folder %1: %2")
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
        if (isDotEntry(entry->d_name) || entryIsFolder(encoded, entry))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!matchAll && !matchWildcard(name.toCaseFolded(), foldedPattern))
            continue;
        if (FileIsAccessible(base + name))
            names.append(name);
    }
    return names;
}

namespace {

// The qualifying files of one entry of a folder list (the entry ends in the separator).
QStringList filesOfFolderEntry(const QString &entry, const QString &pattern)
{
    constexpr int LockFileAttributes = AttrHidden | AttrArchive;
    QString folder = entry;
    folder.chop(1);
    QStringList paths;
    const QStringList names = GetFilesInFolder(folder, pattern);
    for (const QString &name : names) {
        if (name.startsWith(u'~'))
            continue;
        const QString path = folder + PathSeparator + name;
        if (!FileIsAccessible(path))
            continue;
        // Only a hidden name can carry exactly Hidden + Archive; spare the others the lookup.
        if (name.startsWith(u'.') && FileAttributes(path) == LockFileAttributes)
            continue;
        paths.append(FixBackslashes(path));
    }
    return paths;
}

} // namespace

QStringList CollectFolderFiles(const QStringList &colFolders, const QString &pattern)
{
    QStringList paths;
    for (const QString &entry : colFolders)
        paths += filesOfFolderEntry(entry, pattern);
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
    QString folder = Prompts::instance().pickFolder(title, startFolder);
    while (folder.size() > 1 && folder.endsWith(PathSeparator))
        folder.chop(1);
    return folder;
}

} // namespace orv
