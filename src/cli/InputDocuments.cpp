// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/InputDocuments.h"

#include "doclist/FolderWalk.h"
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::cli {

namespace {

// Why a named path that exists is not a document to open, or "" for a regular file or a folder.
QString specialFileReason(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return QString();
    return doclist::NotReadableReason(path);
}

bool matchesExtension(const QByteArray &name, const QString &extension)
{
    return extension.isEmpty()
        || QFile::decodeName(name).endsWith(QStringLiteral(".") + extension, Qt::CaseInsensitive);
}

// The files beneath a folder the walk left out, as its own file listing would take them (regular
// files, links to them, not named "~..."), in raw bytes. Each folder is opened relative to its
// parent, so that a tree deeper than a path can name is listed too; links to folders are not
// followed, so that the listing ends. Returns false when the folder itself cannot be opened.
bool filesBeneath(int parent, const QByteArray &name, const QByteArray &path, const QString &extension, int depth,
                  QList<QByteArray> &files)
{
    constexpr int DepthLimit = 256;
    if (depth > DepthLimit)
        return false;
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..")
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            filesBeneath(::dirfd(dir.get()), child, path + '/' + child, extension, depth + 1, files);
            continue;
        }
        if (!child.startsWith('~') && ::fstatat(::dirfd(dir.get()), entry->d_name, &info, 0) == 0
            && S_ISREG(info.st_mode) && matchesExtension(child, extension))
            files.append(path + '/' + child);
    }
    return true;
}

// Each file the walk left out, with the reason; a folder that cannot be listed stands for its files.
QList<SkippedDocument> filesOf(const doclist::WalkSkips &skips, const QString &extension)
{
    QList<SkippedDocument> skipped;
    for (const doclist::WalkSkip &skip : skips) {
        if (!skip.folder) {
            skipped.append({DisplayName(skip.path), skip.reason});
            continue;
        }
        QByteArray folder = skip.path;
        while (folder.endsWith('/'))
            folder.chop(1);
        // Opened from its parent, which the walk entered: the folder's own path may be too long.
        const qsizetype slash = folder.lastIndexOf('/');
        const QByteArray parentPath = slash > 0 ? folder.left(slash) : QByteArray(slash == 0 ? "/" : ".");
        const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QList<QByteArray> files;
        const bool listed = parent >= 0 && filesBeneath(parent, folder.mid(slash + 1), folder, extension, 0, files);
        if (parent >= 0)
            ::close(parent);
        std::sort(files.begin(), files.end());
        const QString reason = skip.reason.startsWith(QStringLiteral("its path"))
            ? skip.reason
            : QStringLiteral("it is in the folder %1, which the walk leaves out: %2")
                  .arg(DisplayName(folder), skip.reason);
        if (!listed)
            skipped.append({DisplayName(folder) + u'/', skip.reason});
        for (const QByteArray &file : std::as_const(files))
            skipped.append({DisplayName(file), reason});
    }
    return skipped;
}

} // namespace

QString DisplayName(const QByteArray &rawPath)
{
    QString name;
    qsizetype i = 0;
    while (i < rawPath.size()) {
        // The shortest run of bytes from here that is one whole UTF-8 character, if any.
        qsizetype length = 1;
        QString character;
        for (; length <= 4 && i + length <= rawPath.size(); ++length) {
            const QByteArray chunk = rawPath.mid(i, length);
            character = QString::fromUtf8(chunk);
            if (character.toUtf8() == chunk)
                break;
        }
        const uchar byte = uchar(rawPath.at(i));
        if (length > 4 || i + length > rawPath.size() || byte < 0x20 || byte == 0x7f) {
            name += QStringLiteral("\\x") + QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
            ++i;
            continue;
        }
        name += character;
        i += length;
    }
    return name;
}

CollectedDocuments CollectDocuments(const QStringList &paths, const QString &extension,
                                    const QHash<QString, QByteArray> &undecodable)
{
    const QString pattern = extension.isEmpty() ? QStringLiteral("*.*") : QStringLiteral("*.") + extension;
    CollectedDocuments collected;
    for (const QString &path : paths) {
        const auto raw = undecodable.constFind(path);
        if (raw != undecodable.constEnd()) {
            const QString shown = DisplayName(*raw);
            collected.skipped.append({shown, doclist::OddNameReason(*raw), core::GetFileName(shown)});
            continue;
        }
        if (core::IsFolder(path) != std::optional<bool>(true)) {
            const QString special = specialFileReason(path);
            if (special.isEmpty()) {
                collected.documents.append(path);
                collected.relativePaths.append(core::GetFileName(path));
                collected.trees.append(QString());
            } else {
                collected.skipped.append({path, special, core::GetFileName(path)});
            }
            continue;
        }
        QString folder = path;
        while (folder.size() > 1 && folder.endsWith(core::PathSeparator))
            folder.chop(1);
        const QString root = core::FixBackslashes(folder + core::PathSeparator);
        const auto relativeToRoot = [&](const QString &document) {
            return document.startsWith(root) ? document.mid(root.size()) : QDir(root).relativeFilePath(document);
        };
        QStringList colFolders{root};
        doclist::WalkSkips skips;
        doclist::GetSubDirectories2016(colFolders, true, &skips);
        // Folder by folder, so that one that cannot be searched costs only its own files.
        for (const QString &entry : std::as_const(colFolders)) {
            try {
                const QStringList found = doclist::CollectFolderFiles({entry}, pattern, &skips);
                collected.documents += found;
                for (const QString &document : found) {
                    collected.relativePaths.append(relativeToRoot(document));
                    collected.trees.append(path);
                }
            } catch (...) {
                collected.errors.append(entry + QStringLiteral(": ") + core::DescribeException(std::current_exception()));
            }
        }
        for (SkippedDocument &skipped : filesOf(skips, extension)) {
            skipped.relativePath = relativeToRoot(skipped.document);
            collected.skipped.append(skipped);
        }
    }
    // The same file reached twice (a link and its target, a PATH named twice) is checked once, under
    // the name found first.
    QHash<QPair<quint64, quint64>, QString> firstOfFile;
    for (qsizetype i = 0; i < collected.documents.size();) {
        struct stat info {};
        const QString &document = collected.documents.at(i);
        if (::stat(QFile::encodeName(document).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
            ++i;
            continue;
        }
        const QPair<quint64, quint64> file{quint64(info.st_dev), quint64(info.st_ino)};
        const auto first = firstOfFile.constFind(file);
        if (first == firstOfFile.constEnd()) {
            firstOfFile.insert(file, document);
            ++i;
            continue;
        }
        collected.duplicates.append({document, *first});
        collected.documents.removeAt(i);
        collected.relativePaths.removeAt(i);
        collected.trees.removeAt(i);
    }

    // A file named and also found in a folder is reported once.
    QSet<QString> seen;
    collected.skipped.removeIf([&seen](const SkippedDocument &skipped) {
        const bool again = seen.contains(skipped.document);
        seen.insert(skipped.document);
        return again;
    });
    return collected;
}

QString OutputPathFor(const QString &document, const QString &outputFolder)
{
    if (outputFolder.isEmpty())
        return document; // saved over itself, bare name or not
    return core::FixBackslashes(outputFolder + core::PathSeparatorText() + core::GetFileName(document));
}

} // namespace orv::cli
