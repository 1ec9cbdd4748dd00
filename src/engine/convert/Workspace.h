// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace orv::engine::convert {

// The identity of a file's content as far as the conversion cache cares: where it is, how long it
// is, when it was last written (to the nanosecond) and which inode holds it.
struct FileStamp {
    QString path;
    qint64 size = -1;
    qint64 mtimeNs = -1;
    quint64 inode = 0;

    static FileStamp of(const QString &path); // size -1 when the file cannot be read
    bool operator==(const FileStamp &other) const;
};

// The per-process folder for conversions: LibreOffice's private profile, scratch folders, and the
// cache of converted working copies. Removed when the process ends.
//
// The cache rule: a legacy document (.doc/.dot/.rtf) is converted once to OpenDocument, and that
// copy is the document's live state for as long as the legacy file keeps the stamp it had when it
// was converted. Saving such a document in place updates the OpenDocument copy only, so the legacy file on
// disk is stale while the cache entry exists; saving it under another path converts back. A legacy
// file that changes on disk (another stamp) is converted afresh.
class Workspace
{
public:
    static Workspace &instance();
    // Removes the workspaces that processes which no longer run left behind (a killed process cannot
    // remove its own), with the LibreOffice profiles and copies of documents they hold.
    static void removeStaleFolders();

    QString profileDir() const;
    // A new empty folder inside the workspace; throws orv::Failure when it cannot be made.
    QString newScratchDir();
    // The folder LibreOffice keeps its own temporary files in, made when needed. Throws orv::Failure
    // when it cannot be made or the workspace was removed (the program is stopping).
    QString temporaryDir();

    // The live OpenDocument copy for this stamp, if one was made.
    std::optional<QString> cachedCopy(const FileStamp &stamp) const;
    void remember(const FileStamp &stamp, const QString &copy);
    // A copy that took a replacement is no longer the conversion of its file.
    void markChanged(const QString &copy);
    bool isChanged(const QString &copy) const;
    void forget(const QString &path);

    // Removes the workspace folder, if it was made, for a program that is stopping at once (which
    // runs no destructors); no workspace or scratch folder is made after this (instance() waits).
    static void removeNow();

private:
    Workspace();

    QTemporaryDir m_root;
    mutable QMutex m_mutex;
    QHash<QString, std::pair<FileStamp, QString>> m_cache;
    QSet<QString> m_changed;
    int m_scratchCount = 0;
    bool m_removed = false;
};

} // namespace orv::engine::convert
