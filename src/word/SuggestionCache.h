// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

namespace orv::word {

// Hunspell's suggestions remembered across runs, in an SQLite file that several processes and
// threads share: in WAL mode, or with a rollback journal on a network file system (NFS, CIFS),
// where WAL's shared memory does not work across machines (told once, as a note). Each entry is keyed by a dictionary's identity (see
// Speller::identity()) and the word, and holds the suggestion list in Hunspell's order.
//
// The cache never fails a run: when its file cannot be opened, is damaged or cannot be written, the
// problem is told once through the warning callback and the cache turns itself off (every find()
// then misses). New entries and uses are written in batches, each in one transaction, so a crash
// loses at most the last batch and never damages the file. Past its capacity the least recently
// used entries are removed.
//
// All members are safe to call from several threads at once.
class SuggestionCache
{
public:
    using Warning = std::function<void(const QString &message)>;
    // Whether a folder is on a network file system.
    using FolderProbe = std::function<bool(const QString &folder)>;

    static constexpr int DefaultCapacity = 200000;

    // $XDG_CACHE_HOME/Quenmark/Orvanite/suggestions.sqlite (~/.cache when XDG_CACHE_HOME is unset).
    static QString defaultPath();

    // NFS or CIFS/SMB, asked of the kernel with statfs().
    static bool IsOnNetworkFileSystem(const QString &folder);

    // Nothing is opened yet: the file is opened (and its folder made) on first use.
    explicit SuggestionCache(QString path, Warning warning = {}, int capacity = DefaultCapacity,
                             FolderProbe onNetwork = IsOnNetworkFileSystem);
    // Writes what is still pending.
    ~SuggestionCache();
    SuggestionCache(const SuggestionCache &) = delete;
    SuggestionCache &operator=(const SuggestionCache &) = delete;

    QString path() const { return m_path; }

    // The remembered suggestions of word for the dictionary, or nothing.
    std::optional<QStringList> find(const QByteArray &dictionary, const QString &word);
    // Remembers the suggestions of word for the dictionary.
    void insert(const QByteArray &dictionary, const QString &word, const QStringList &suggestions);

    // Writes the pending entries and uses in one transaction, and removes the least recently used
    // entries past the capacity.
    void flush();

    // False once a problem turned the cache off.
    bool isUsable() const;

private:
    struct Pending
    {
        QByteArray dictionary;
        QString word;
        std::optional<QStringList> suggestions; // none: only the use is recorded
    };

    bool openLocked();
    void flushLocked();
    void evictLocked();
    // Turns the cache off and tells why, once.
    void failLocked(const QString &what);
    QString sqliteError() const;

    QString m_path;
    Warning m_warning;
    int m_capacity;
    FolderProbe m_onNetwork;

    mutable std::mutex m_mutex;
    sqlite3 *m_db = nullptr;
    bool m_opened = false;
    bool m_failed = false;
    std::vector<Pending> m_pending;
    // Entries written but not yet in the file, so that find() sees them.
    QHash<QByteArray, QStringList> m_unwritten; // key: see keyOf()
    int m_insertsSinceEviction = 0;
};

} // namespace orv::word
