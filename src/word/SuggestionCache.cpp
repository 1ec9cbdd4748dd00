// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/SuggestionCache.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>
#include <sys/vfs.h>

namespace orv::word {

namespace {

// The layout of the file; a file with another number was made by another version and is left alone.
constexpr int SchemaVersion = 1;

// Pending entries and uses are written once this many have gathered.
constexpr size_t BatchSize = 64;

// Another process holding the write lock is waited for this long before a batch is dropped.
constexpr int BusyTimeoutMs = 5000;

// Suggestions never hold a line break, so a list is stored as its lines.
QString joinList(const QStringList &list) { return list.join(u'\n'); }
QStringList splitList(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QByteArray keyOf(const QByteArray &dictionary, const QString &word)
{
    return dictionary + '\0' + word.toUtf8();
}

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// A prepared statement, finalised when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_ok; }
    sqlite3_stmt *get() const { return m_statement; }
    void bind(int index, const QByteArray &blob)
    {
        sqlite3_bind_blob(m_statement, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    int step() { return sqlite3_step(m_statement); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    sqlite3_stmt *m_statement = nullptr;
    bool m_ok = false;
};

bool execute(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool isBusy(sqlite3 *db)
{
    const int code = sqlite3_extended_errcode(db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Switches the file to write-ahead logging. While another process is making the same new file,
// SQLite can answer "busy" at once here without calling the busy handler, so try again for as long
// as the busy timeout would have waited.
bool useWriteAheadLog(sqlite3 *db, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!execute(db, "PRAGMA journal_mode=WAL")) {
        if (!isBusy(db) || waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The rollback journal, for a file that several machines may share over the network.
bool useRollbackJournal(sqlite3 *db, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!execute(db, "PRAGMA journal_mode=DELETE")) {
        if (!isBusy(db) || waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Takes the write lock; sqlite3_busy_timeout makes it wait while another connection writes.
bool beginWrite(sqlite3 *db)
{
    return execute(db, "BEGIN IMMEDIATE");
}

// What an existing file holds, judged from a read-only connection, so that nothing is written to a
// file before it is known to be this program's.
enum class Contents { Empty, Ours, OtherVersion, Foreign, Unreadable };

Contents contentsOf(const QString &path, QString *error)
{
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    struct Close
    {
        sqlite3 *&db;
        ~Close() { sqlite3_close(db); }
    } close{db};
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        return Contents::Unreadable;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    int version = 0;
    {
        Statement pragma(db, "PRAGMA user_version");
        if (!pragma.ok() || pragma.step() != SQLITE_ROW) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return Contents::Unreadable;
        }
        version = int(pragma.integer(0));
    }
    QStringList names;
    {
        Statement objects(db, "SELECT name FROM sqlite_master");
        if (!objects.ok()) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return Contents::Unreadable;
        }
        int status = SQLITE_ROW;
        while ((status = objects.step()) == SQLITE_ROW)
            names.append(objects.text(0));
        if (status != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return Contents::Unreadable;
        }
    }
    // A database with nothing in it (one another run has just begun to make, say) holds nobody's data.
    if (version == 0 && names.isEmpty())
        return Contents::Empty;
    const QStringList ours{QStringLiteral("suggestions"), QStringLiteral("suggestions_by_use")};
    for (const QString &name : std::as_const(names)) {
        if (!ours.contains(name))
            return Contents::Foreign;
    }
    if (!names.contains(ours.first()))
        return Contents::Foreign;
    return version == SchemaVersion ? Contents::Ours : Contents::OtherVersion;
}

} // namespace

QString SuggestionCache::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/Quenmark/Orvanite/suggestions.sqlite");
}

bool SuggestionCache::IsOnNetworkFileSystem(const QString &folder)
{
    // The kernel's numbers for these file systems (linux/magic.h).
    constexpr unsigned long Nfs = 0x6969, Smb = 0x517b, Cifs = 0xff534d42, Smb2 = 0xfe534d42;
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type) & 0xffffffffUL;
    return type == Nfs || type == Smb || type == Cifs || type == Smb2;
}

SuggestionCache::SuggestionCache(QString path, Warning warning, int capacity, FolderProbe onNetwork)
    : m_path(std::move(path)), m_warning(std::move(warning)), m_capacity(std::max(1, capacity)),
      m_onNetwork(std::move(onNetwork))
{
}

SuggestionCache::~SuggestionCache()
{
    const std::lock_guard lock(m_mutex);
    if (m_db && !m_failed) {
        flushLocked();
        // The WAL (if any) is folded back into the file when the last connection closes.
    }
    sqlite3_close(m_db);
}

bool SuggestionCache::isUsable() const
{
    const std::lock_guard lock(m_mutex);
    return !m_failed;
}

QString SuggestionCache::sqliteError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}

void SuggestionCache::failLocked(const QString &what)
{
    if (m_failed)
        return;
    m_failed = true;
    m_pending.clear();
    m_unwritten.clear();
    if (m_warning)
        m_warning(QStringLiteral("The suggestion cache \"%1\" cannot be used (%2); going on without it.")
                      .arg(m_path, what));
}

bool SuggestionCache::openLocked()
{
    if (m_opened)
        return !m_failed;
    m_opened = true;

    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        failLocked(QStringLiteral("its folder cannot be made"));
        return false;
    }
    if (info.exists() && !info.isFile()) {
        failLocked(QStringLiteral("it is not a file"));
        return false;
    }
    // An existing file is used only when it holds this program's tables, or none at all: another
    // program's database named by mistake is left exactly as it is.
    if (info.exists() && info.size() > 0) {
        QString error;
        switch (contentsOf(m_path, &error)) {
        case Contents::Empty:
        case Contents::Ours:
            break;
        case Contents::OtherVersion:
            failLocked(QStringLiteral("it was made by another version of the program"));
            return false;
        case Contents::Foreign:
            failLocked(QStringLiteral("it holds data that this program did not write, so it is left as it is"));
            return false;
        case Contents::Unreadable:
            failLocked(QStringLiteral("it cannot be read as a database (%1), so it is left as it is").arg(error));
            return false;
        }
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        failLocked(sqliteError());
        return false;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);

    // Reading the journal mode is the first real read of the file: a damaged one fails here. WAL
    // keeps its index in shared memory, which processes on different machines do not share: on a
    // network file system the file keeps a rollback journal, slower but safe there.
    const bool onNetwork = m_onNetwork && m_onNetwork(info.absolutePath());
    const bool journal = onNetwork ? useRollbackJournal(m_db, BusyTimeoutMs)
                                   : useWriteAheadLog(m_db, BusyTimeoutMs) && execute(m_db, "PRAGMA synchronous=NORMAL");
    if (!journal) {
        failLocked(sqliteError());
        return false;
    }
    if (onNetwork && m_warning)
        m_warning(QStringLiteral("The suggestion cache \"%1\" is on a network file system; it uses a rollback "
                                 "journal there instead of a write-ahead log.")
                      .arg(m_path));
    int version = 0;
    {
        Statement pragma(m_db, "PRAGMA user_version");
        if (!pragma.ok() || pragma.step() != SQLITE_ROW) {
            failLocked(sqliteError());
            return false;
        }
        version = int(pragma.integer(0));
    }
    if (version == 0) {
        // A new file (or one another process is making right now: the transaction waits for it).
        const bool made = beginWrite(m_db)
            && execute(m_db, "CREATE TABLE IF NOT EXISTS suggestions(dictionary BLOB NOT NULL, word TEXT NOT NULL, "
                             "list TEXT NOT NULL, used INTEGER NOT NULL, PRIMARY KEY(dictionary, word)) WITHOUT ROWID")
            && execute(m_db, "CREATE INDEX IF NOT EXISTS suggestions_by_use ON suggestions(used)")
            && execute(m_db, "PRAGMA user_version=1") && execute(m_db, "COMMIT");
        if (!made) {
            const QString error = sqliteError();
            execute(m_db, "ROLLBACK");
            failLocked(error);
            return false;
        }
    } else if (version != SchemaVersion) {
        failLocked(QStringLiteral("it was made by another version of the program"));
        return false;
    }
    // A quick look at the file's structure: a damaged page is found now rather than half way.
    {
        Statement check(m_db, "PRAGMA quick_check(1)");
        if (!check.ok() || check.step() != SQLITE_ROW || check.text(0) != QLatin1String("ok")) {
            failLocked(check.ok() ? QStringLiteral("the file is damaged") : sqliteError());
            return false;
        }
    }
    return true;
}

std::optional<QStringList> SuggestionCache::find(const QByteArray &dictionary, const QString &word)
{
    const std::lock_guard lock(m_mutex);
    if (!openLocked())
        return std::nullopt;
    const auto unwritten = m_unwritten.constFind(keyOf(dictionary, word));
    if (unwritten != m_unwritten.cend())
        return *unwritten;

    std::optional<QStringList> list;
    {
        // The statement ends here: a write below must not start inside this read.
        Statement select(m_db, "SELECT list FROM suggestions WHERE dictionary = ?1 AND word = ?2");
        if (!select.ok()) {
            failLocked(sqliteError());
            return std::nullopt;
        }
        select.bind(1, dictionary);
        select.bind(2, word);
        const int status = select.step();
        if (status == SQLITE_ROW) {
            list = splitList(select.text(0));
        } else if (status != SQLITE_DONE && !isBusy(m_db)) {
            // Busy only while another process rewrites the file's header for longer than the
            // timeout: a miss then, not a problem.
            failLocked(sqliteError());
        }
    }
    if (!list)
        return std::nullopt;
    m_pending.push_back(Pending{dictionary, word, std::nullopt});
    if (m_pending.size() >= BatchSize)
        flushLocked();
    return list;
}

void SuggestionCache::insert(const QByteArray &dictionary, const QString &word, const QStringList &suggestions)
{
    const std::lock_guard lock(m_mutex);
    if (!openLocked())
        return;
    m_unwritten.insert(keyOf(dictionary, word), suggestions);
    m_pending.push_back(Pending{dictionary, word, suggestions});
    ++m_insertsSinceEviction;
    if (m_pending.size() >= BatchSize)
        flushLocked();
}

void SuggestionCache::flush()
{
    const std::lock_guard lock(m_mutex);
    if (m_db && !m_failed)
        flushLocked();
}

void SuggestionCache::flushLocked()
{
    if (m_pending.empty())
        return;
    std::vector<Pending> pending;
    pending.swap(m_pending);
    m_unwritten.clear();

    if (!beginWrite(m_db)) {
        // Another process held the write lock for the whole timeout: these entries are not
        // remembered this time, which costs a suggest() in a later run and nothing else.
        if (!isBusy(m_db))
            failLocked(sqliteError());
        return;
    }
    Statement upsert(m_db, "INSERT INTO suggestions(dictionary, word, list, used) VALUES(?1, ?2, ?3, ?4) "
                           "ON CONFLICT(dictionary, word) DO UPDATE SET list = excluded.list, used = excluded.used");
    Statement touch(m_db, "UPDATE suggestions SET used = ?3 WHERE dictionary = ?1 AND word = ?2");
    bool ok = upsert.ok() && touch.ok();
    const qint64 time = now();
    for (const Pending &entry : pending) {
        if (!ok)
            break;
        Statement &statement = entry.suggestions ? upsert : touch;
        sqlite3_reset(statement.get());
        statement.bind(1, entry.dictionary);
        statement.bind(2, entry.word);
        if (entry.suggestions) {
            statement.bind(3, joinList(*entry.suggestions));
            statement.bind(4, time);
        } else {
            statement.bind(3, time);
        }
        ok = statement.step() == SQLITE_DONE;
    }
    if (ok && m_insertsSinceEviction > 0) {
        evictLocked();
        ok = !m_failed;
    }
    if (!ok || !execute(m_db, "COMMIT")) {
        const QString error = sqliteError();
        execute(m_db, "ROLLBACK");
        failLocked(error);
    }
}

void SuggestionCache::evictLocked()
{
    // Counting walks the use index; done once per batch with new entries, that is cheap next to the
    // suggest() calls that made them.
    Statement count(m_db, "SELECT count(*) FROM suggestions");
    if (!count.ok() || count.step() != SQLITE_ROW) {
        failLocked(sqliteError());
        return;
    }
    m_insertsSinceEviction = 0;
    const qint64 excess = count.integer(0) - m_capacity;
    if (excess <= 0)
        return;
    Statement evict(m_db, "DELETE FROM suggestions WHERE (dictionary, word) IN "
                          "(SELECT dictionary, word FROM suggestions ORDER BY used LIMIT ?1)");
    if (!evict.ok()) {
        failLocked(sqliteError());
        return;
    }
    evict.bind(1, excess);
    if (evict.step() != SQLITE_DONE)
        failLocked(sqliteError());
}

} // namespace orv::word
