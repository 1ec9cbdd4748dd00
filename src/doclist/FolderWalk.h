// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

namespace orv::doclist {

class DocumentListModel;

// The walk's own error-report location.
inline constexpr char16_t FolderWalkLocation[] = u"in Brenhollow2021/08/31.AddFolder.GetSubDirectories2016 ";

// File attribute bits as this program maps them onto POSIX: ReadOnly = not writable by the user,
// Hidden = name begins with ".", Directory, Archive = regular file, Alias = symbolic link.
// System is never set, so the refused folder values 22 and 1046 do not occur here.
enum FileAttribute : int {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrDirectory = 16,
    AttrArchive = 32,
    AttrAlias = 1024,
};

// Longest path the walk still enters or lists, exclusive: the system's limit (PATH_MAX) on a path
// in its file-system encoding, terminating zero included. Linux has no shorter limit of its own, so
// a document deep in a tree is found as long as the system itself can open it.
inline constexpr int WalkPathLimit = PATH_MAX;

// The number of bytes the path takes in the file-system encoding, without the terminating zero.
qsizetype EncodedPathLength(const QString &path);

// A folder or file the walk left out, as the system names it (raw bytes: a name need not be valid
// UTF-8): for its name or the length of its path, a file that is not a regular file or cannot be
// read, a name beginning with "~" or a hidden writable file (office lock files). The window leaves
// these out without a word; the command-line tool reports each file they hold.
struct WalkSkip
{
    QByteArray path;
    bool folder = false; // everything beneath it was left out
    QString reason;      // why, one phrase: "its name holds a \"?\""
};
using WalkSkips = QList<WalkSkip>;

// The attribute value of a path, or -1 when it cannot be examined.
int FileAttributes(const QString &path);

// True when the name holds a control character (below 32 or 127..159), a "?" or a character the
// locale could not decode (U+FFFD).
bool HasOddCharacters(const QString &name);

// True when the path is a regular file that can be opened for reading. The path's type is looked
// at first: nothing but a regular file (after following links) is ever opened, so a device node or
// a named pipe is never touched.
bool FileIsAccessible(const QString &path);

// Why the path is not a document that can be read ("it is a named pipe, ..."), or "" for a readable
// regular file or a folder (links followed). Never opens anything but a regular file.
QString NotReadableReason(const QString &path);

// Breadth-first walk: extends colFolders (each entry ending in the separator) with the folders
// beneath its entries, level by level, in the order the system lists them. Folders that deny
// listing or vanished are removed. Yields to the event queue per folder.
// Links to folders are followed, but no folder is entered twice in one walk (one folder is one
// device and inode, whatever path leads to it): a link back to a parent ends, and a document
// folder reached through a link as well as directly is listed once, under the path found first.
// When skips is given, every folder left out for its name or path length is added to it.
void GetSubDirectories2016(QStringList &colFolders, bool bRecurse, WalkSkips *skips = nullptr);

// The names (not paths) of the accessible files of one folder that match the pattern, hidden
// files included, folders excluded, sorted by name (letter case aside). The folder may end in a
// separator.
// A file whose name is not valid UTF-8 or whose path is too long cannot be named here: it is left
// out, and added to skips when given.
QStringList GetFilesInFolder(const QString &folder, const QString &pattern, WalkSkips *skips = nullptr);

// The qualifying files of every folder of colFolders, as full paths in walk order: the files that
// match the pattern, skipping names that begin with "~" and hidden writable regular files
// (attributes exactly 34, e.g. office lock files). Needs no widgets.
// Files left out for their names or path lengths are added to skips when given.
QStringList CollectFolderFiles(const QStringList &colFolders, const QString &pattern, WalkSkips *skips = nullptr);

// Why the walk leaves out a folder or file of this name (raw bytes), or "" when it does not.
QString OddNameReason(const QByteArray &raw);

// Appends the files CollectFolderFiles finds to the list, folder by folder.
void AddFolderFiles(DocumentListModel &list, const QStringList &colFolders, const QString &pattern);

// The folder picker: the chosen folder without a trailing separator (the root as "/"), or "".
QString BrowseForFolder(const QString &title, const QString &startFolder);

} // namespace orv::doclist
