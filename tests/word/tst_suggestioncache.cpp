// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Speller.h"
#include "word/SuggestionCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using orv::word::Speller;
using orv::word::SuggestionCache;
using namespace Qt::StringLiterals;

namespace {

// Tests the SQLite file that holds suggestion lists for Speller. A speller built with a cache
// installed should answer from the file on a later run without calling Hunspell, and give the same
// lists as an uncached speller. When the file is damaged, foreign or unreachable it should go on
// without the cache. Most tests work on a file in a fresh temporary folder per test: they use
// insert, find and flush on SuggestionCache objects, then reopen the file with a new object to see
// what was really stored. ask installs a cache for the whole process before loading a speller and
// clears it afterwards. Warnings go to a sink guarded by a mutex, because the threaded test shares
// one sink among its workers.
QString testAff() { return QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.aff"); }
QString testDic() { return QStringLiteral(ORVANITE_TEST_DATA "/dict/en_TEST.dic"); }

// Gives an empty array when the file cannot be opened, so a missing file and an empty one read
// alike; the callers that care check for emptiness.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opened and every byte was written, so a short write counts as failure;
// opening WriteOnly also truncates an existing file first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Collects the warnings a cache gives.
struct Warnings
{
    // Guards messages, because in the threaded test six workers on two cache objects can report
    // through the same sink at once.
    std::mutex mutex;
    QStringList messages;
    // The callable captures this, so the Warnings object must outlive every cache given the sink;
    // each test declares it before its caches for that reason.
    SuggestionCache::Warning sink()
    {
        return [this](const QString &message) {
            const std::lock_guard lock(mutex);
            messages.append(message);
        };
    }
};

// A speller of its own for the given files, with the given cache installed while it asks. The
// speller is loaded afresh each time (nothing else holds it), so its own memory knows no word yet.
struct Asked
{
    QStringList suggestions;
    // The tests expect 1 when the speller had to go to Hunspell and 0 when the cache answered.
    int suggestCalls = 0;
};

// The cache is installed before fromFiles so the newly built speller picks it up, and cleared
// right after so a later fresh() or test gets no cache; passing null gives an uncached speller.
Asked ask(const QString &aff, const QString &dic, const std::shared_ptr<SuggestionCache> &cache, const QString &word)
{
    Speller::setSuggestionCache(cache);
    const std::shared_ptr<const Speller> speller = Speller::fromFiles(aff, dic);
    // A braced initialiser evaluates its parts in order, so suggestCalls is read after suggestions
    // and includes this lookup.
    Asked asked{speller->suggestions(word), speller->suggestCalls()};
    Speller::setSuggestionCache(nullptr);
    return asked;
}

// The journal mode stored in the file: "wal" stays in the file, a rollback journal reads "delete".
QString journalMode(const QString &path)
{
    sqlite3 *db = nullptr;
    QString mode;
    // Opened read-only so that checking the mode neither creates nor changes the file; on any
    // failure the empty mode is returned.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // sqlite3_finalize accepts a null statement, so this runs whether or not prepare
        // succeeded.
        sqlite3_finalize(statement);
    }
    // Closed even when opening failed, since sqlite3_open_v2 can still hand back a handle that
    // must be released.
    sqlite3_close(db);
    return mode;
}

// The reference answer: a newly loaded speller with no cache, so it is Hunspell's own list.
QStringList fresh(const QString &word)
{
    return ask(testAff(), testDic(), nullptr, word).suggestions;
}

} // namespace

// Each test function gets a new temporary folder from init. The cache file lies in a subfolder
// that is not created beforehand, so every cache must make its parent folder itself.
class TestSuggestionCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hitsEqualFreshSuggestions_data();
    void hitsEqualFreshSuggestions();
    void unusableFileIsReportedOnceAndBypassed_data();
    void unusableFileIsReportedOnceAndBypassed();
    void connectionsAndThreadsShareOneFile();
    void anotherProgramsDatabaseIsLeftAsItIs_data();
    void anotherProgramsDatabaseIsLeftAsItIs();
    void keyChangesWithTheDictionary_data();
    void keyChangesWithTheDictionary();
    void evictsTheLeastRecentlyUsed();
    void defaultPathFollowsXdgCacheHome();
    void networkFolderKeepsARollbackJournal();

private:
    // Replaced by init for every test function and data row; the old folder is removed when its
    // QTemporaryDir is destroyed, so no test sees another's file.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestSuggestionCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("cache/suggestions.sqlite"));
}

void TestSuggestionCache::cleanup()
{
    // keyChangesWithTheDictionary installs its cache directly and returns with it still set, so it
    // is cleared here before the next test's folder is made.
    Speller::setSuggestionCache(nullptr);
}

void TestSuggestionCache::hitsEqualFreshSuggestions_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("transposed") << QStringLiteral("teh");
    QTest::newRow("ie/ei") << QStringLiteral("recieve");
    QTest::newRow("missing letter") << QStringLiteral("wich");
    QTest::newRow("capitalised") << QStringLiteral("Recieve");
    // Checks that an empty list is stored and later counts as a hit, since the second run must
    // still make no Hunspell call.
    QTest::newRow("no suggestion at all") << QStringLiteral("qqqqzzzzxxxx");
    // Checks that a word outside ASCII survives the round trip through the file unchanged.
    QTest::newRow("not ASCII") << QStringLiteral("caf\u00e9x");
}

void TestSuggestionCache::hitsEqualFreshSuggestions()
{
    QFETCH(QString, word);
    // Taken first, with no cache installed, so it is the list the cached runs must equal.
    const QStringList expected = fresh(word);

    Warnings warnings;
    {
        // The first run asks Hunspell and remembers the answer.
        auto cache = std::make_shared<SuggestionCache>(m_file, warnings.sink());
        // No flush is called; the entry has to reach the file by the time this object is destroyed
        // at the end of the block, because the next block relies on it.
        const Asked first = ask(testAff(), testDic(), cache, word);
        QCOMPARE(first.suggestions, expected);
        QCOMPARE(first.suggestCalls, 1);
    }
    // The file exists only because the cache created both it and its missing cache folder.
    QVERIFY(QFileInfo::exists(m_file));
    {
        // A later run (a new cache object, a newly loaded dictionary) gets it from the file.
        auto cache = std::make_shared<SuggestionCache>(m_file, warnings.sink());
        const Asked second = ask(testAff(), testDic(), cache, word);
        QCOMPARE(second.suggestions, expected);
        // 0 proves that the second speller, newly loaded with an empty memory, never reached
        // Hunspell.
        QCOMPARE(second.suggestCalls, 0);
    }
    // A usable file must give no warning in either run.
    QCOMPARE(warnings.messages, QStringList());
}

void TestSuggestionCache::unusableFileIsReportedOnceAndBypassed_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << QStringLiteral("garbage");
    QTest::newRow("damaged page") << QStringLiteral("page");
    QTest::newRow("cut short") << QStringLiteral("cut");
    QTest::newRow("a folder in its place") << QStringLiteral("folder");
    // The file's parent would have to be a folder where a plain file already stands.
    QTest::newRow("its folder cannot be made") << QStringLiteral("no folder");
}

void TestSuggestionCache::unusableFileIsReportedOnceAndBypassed()
{
    QFETCH(QString, damage);
    // Only the last case moves the path, to a place below a plain file.
    QString path = m_file;
    // Made for the cases that put something at the cache path; the last case does not use it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (damage == QLatin1String("garbage")) {
        // The line repeated 200 times gives a file of several kilobytes whose start is text, not
        // an SQLite header.
        QVERIFY(writeFile(path, QByteArray("this is not a database, only text\n").repeated(200)));
    } else if (damage == QLatin1String("page") || damage == QLatin1String("cut")) {
        {
            // A real cache with enough entries to fill several pages.
            SuggestionCache good(path);
            // 2000 entries under one 32-byte key; the size check below confirms the file grew past
            // 20480 bytes before the damage relies on that.
            for (int i = 0; i < 2000; ++i)
                good.insert(QByteArray(32, 'd'), QStringLiteral("word%1").arg(i),
                            {QStringLiteral("first suggestion %1").arg(i), QStringLiteral("second")});
        }
        QByteArray bytes = readFile(path);
        QVERIFY(bytes.size() > 5 * 4096);
        // The page case overwrites bytes 8192 up to 20480 with one filler byte and keeps the first
        // 8192, header included; the cut case keeps only the first third of the file.
        if (damage == QLatin1String("page"))
            bytes.replace(2 * 4096, 3 * 4096, QByteArray(3 * 4096, '\x5a'));
        else
            bytes.truncate(bytes.size() / 3);
        QVERIFY(writeFile(path, bytes));
    } else if (damage == QLatin1String("folder")) {
        // mkpath on the file's own path puts a folder where the database should be.
        QVERIFY(QDir().mkpath(path));
    } else {
        // A plain file named like the folder the cache would have to create, so making that folder
        // cannot succeed.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("plain file")), "x"));
        path = m_dir->filePath(QStringLiteral("plain file/suggestions.sqlite"));
    }

    Warnings warnings;
    auto cache = std::make_shared<SuggestionCache>(path, warnings.sink());
    // Several words, looked up and stored: the run goes on and the answers are Hunspell's own.
    for (const QString &word : {QStringLiteral("teh"), QStringLiteral("recieve"), QStringLiteral("wich")}) {
        // Each word misses and is stored, one Hunspell call each, yet the answer still equals the
        // uncached one.
        const Asked asked = ask(testAff(), testDic(), cache, word);
        QCOMPARE(asked.suggestions, fresh(word));
        QCOMPARE(asked.suggestCalls, 1);
    }
    // Flushed so that any failure that only shows when writing has happened before the checks.
    cache->flush();
    QVERIFY(!cache->isUsable());
    // One warning in all, across three finds, three stores and the flush, and afterwards the cache
    // reports itself unusable.
    QCOMPARE(warnings.messages.size(), 1);
    QVERIFY2(warnings.messages.first().contains(path), qPrintable(warnings.messages.first()));
    QVERIFY2(warnings.messages.first().contains(QLatin1String("going on without it")),
             qPrintable(warnings.messages.first()));
}

void TestSuggestionCache::anotherProgramsDatabaseIsLeftAsItIs_data()
{
    QTest::addColumn<QByteArrayList>("statements");
    QTest::addColumn<QString>("warning"); // "" when the file is taken into use
    QTest::newRow("another program's tables") << QByteArrayList{"CREATE TABLE people(name TEXT)",
                                                                "INSERT INTO people VALUES('Ann')"}
                                              << u"did not write"_s;
    // A user_version of 1 on a foreign table checks that the version number alone does not make
    // the file this program's.
    QTest::newRow("its own user_version") << QByteArrayList{"CREATE TABLE people(name TEXT)", "PRAGMA user_version=1"}
                                          << u"did not write"_s;
    // A table named like this program's, next to a foreign one, still marks the file as written by
    // someone else.
    QTest::newRow("our table beside another") << QByteArrayList{
        "CREATE TABLE suggestions(dictionary BLOB, word TEXT, list TEXT, used INTEGER)",
        "CREATE TABLE people(name TEXT)", "PRAGMA user_version=1"} << u"did not write"_s;
    // Only the suggestions table, but user_version 7, must give the other-version warning rather
    // than the foreign-file one.
    QTest::newRow("another version of this program") << QByteArrayList{
        "CREATE TABLE suggestions(dictionary BLOB, word TEXT, list TEXT, used INTEGER)", "PRAGMA user_version=7"}
                                                     << u"another version"_s;
    // VACUUM writes a real database with no tables, so the file has bytes to compare; the cache
    // takes such a file into use without a warning.
    QTest::newRow("an empty database") << QByteArrayList{"PRAGMA user_version=0", "VACUUM"} << QString();
}

void TestSuggestionCache::anotherProgramsDatabaseIsLeftAsItIs()
{
    // --cache pointed at someone else's SQLite file: it is read, never written (no journal mode
    // change, no user_version, no table of ours), and the run goes on without a cache.
    QFETCH(QByteArrayList, statements);
    QFETCH(QString, warning);
    QVERIFY(QDir().mkpath(QFileInfo(m_file).path()));
    {
        sqlite3 *db = nullptr;
        // sqlite3_open creates the file; the statements run in autocommit, so each is on disk
        // before the connection closes.
        QCOMPARE(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        for (const QByteArray &sql : std::as_const(statements))
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The exact bytes are kept so that, for a refused file, the test can show nothing at all was
    // written.
    const QByteArray before = readFile(m_file);
    QVERIFY(!before.isEmpty());

    Warnings warnings;
    auto cache = std::make_shared<SuggestionCache>(m_file, warnings.sink());
    // Whether or not the file was taken, the lookup still gets Hunspell's answer.
    const Asked asked = ask(testAff(), testDic(), cache, u"teh"_s);
    QCOMPARE(asked.suggestions, fresh(u"teh"_s));
    cache->flush();
    // An empty expected warning marks the empty-database row. The cache writes to that file, so
    // the byte checks below apply only to refused files.
    if (warning.isEmpty()) {
        QVERIFY(cache->isUsable());
        QCOMPARE(warnings.messages, QStringList());
        return;
    }
    QVERIFY(!cache->isUsable());
    QCOMPARE(warnings.messages.size(), 1);
    QVERIFY2(warnings.messages.first().contains(warning) && warnings.messages.first().contains(m_file),
             qPrintable(warnings.messages.first()));
    // Dropping the last owner closes the connection, so anything it still had to write would show
    // in the comparison.
    cache.reset();
    QCOMPARE(readFile(m_file), before);
    // A -wal file would mean WAL mode was switched on, and a -journal file a write transaction;
    // neither may appear.
    QVERIFY(!QFileInfo::exists(m_file + u"-wal"_s));
    QVERIFY(!QFileInfo::exists(m_file + u"-journal"_s));
}

void TestSuggestionCache::connectionsAndThreadsShareOneFile()
{
    // Two cache objects on one file stand for two processes (each has its own connection); each is
    // used by three threads at once, storing words of their own and reading everyone's.
    Warnings warnings;
    // One dictionary key shared by all threads, so every entry lands under the same key.
    const QByteArray dictionary(32, 'k');
    auto listOf = [](int thread, int i) {
        return QStringList{QStringLiteral("t%1 w%2").arg(thread).arg(i), QStringLiteral("second %1").arg(i)};
    };
    // 6 threads times 300 words makes 1800 entries that must all be found afterwards, so the
    // default capacity has to hold at least that many.
    constexpr int Threads = 6;
    constexpr int Words = 300;
    {
        SuggestionCache a(m_file, warnings.sink());
        SuggestionCache b(m_file, warnings.sink());
        std::vector<std::thread> threads;
        std::vector<int> wrong(Threads, 0);
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                // Odd threads use a, even ones b: three threads on each object and two connections
                // to one file.
                SuggestionCache &cache = (t % 2) ? a : b;
                for (int i = 0; i < Words; ++i) {
                    cache.insert(dictionary, QStringLiteral("t%1w%2").arg(t).arg(i), listOf(t, i));
                    // Whatever another thread's entry holds once found, it is that entry's list.
                    const int other = (t + 1) % Threads;
                    if (const auto found = cache.find(dictionary, QStringLiteral("t%1w%2").arg(other).arg(i)))
                        wrong[size_t(t)] += (*found == listOf(other, i)) ? 0 : 1;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // Checked after the joins, on the test's own thread, because Qt's test macros record
        // results only there.
        for (int t = 0; t < Threads; ++t)
            QCOMPARE(wrong[size_t(t)], 0);
    }
    // A third object, opened after a and b are destroyed, must find every word, so nothing written
    // through either connection was lost.
    SuggestionCache reader(m_file, warnings.sink());
    for (int t = 0; t < Threads; ++t) {
        for (int i = 0; i < Words; ++i) {
            const auto found = reader.find(dictionary, QStringLiteral("t%1w%2").arg(t).arg(i));
            QVERIFY2(found, qPrintable(QStringLiteral("t%1w%2 is missing").arg(t).arg(i)));
            QCOMPARE(*found, listOf(t, i));
        }
    }
    QCOMPARE(warnings.messages, QStringList());
}

void TestSuggestionCache::keyChangesWithTheDictionary_data()
{
    QTest::addColumn<QString>("changedFile");
    QTest::addColumn<QByteArray>("appended");
    // A new word close to the test word changes the word list's bytes.
    QTest::newRow("a word added to the word list") << QStringLiteral("en_TEST.dic") << QByteArray("tehs\n");
    // A directive appended to the affix file changes it without touching the word list.
    QTest::newRow("the affix file changed") << QStringLiteral("en_TEST.aff") << QByteArray("\nMAXNGRAMSUGS 1\n");
}

void TestSuggestionCache::keyChangesWithTheDictionary()
{
    QFETCH(QString, changedFile);
    QFETCH(QByteArray, appended);
    // Copies in the temporary folder, so the shared test data is never changed.
    const QString folder = m_dir->filePath(QStringLiteral("dict"));
    QVERIFY(QDir().mkpath(folder));
    const QString aff = folder + QStringLiteral("/en_TEST.aff");
    const QString dic = folder + QStringLiteral("/en_TEST.dic");
    QVERIFY(QFile::copy(testAff(), aff));
    QVERIFY(QFile::copy(testDic(), dic));

    // Taken from the unchanged originals before any copy is edited.
    const QStringList expected = fresh(QStringLiteral("teh"));
    auto cache = std::make_shared<SuggestionCache>(m_file);
    QByteArray before;
    {
        Speller::setSuggestionCache(cache);
        const auto speller = Speller::fromFiles(aff, dic);
        // identity is the key the cache stores entries under; the test expects it to be 32 bytes
        // long.
        before = speller->identity();
        QCOMPARE(speller->suggestions(QStringLiteral("teh")), expected);
    }
    QCOMPARE(before.size(), 32);
    // The same files again: the same key, and the answer comes from the cache.
    QCOMPARE(ask(aff, dic, cache, QStringLiteral("teh")).suggestCalls, 0);

    const QString changed = folder + QLatin1Char('/') + changedFile;
    // Path and name stay the same and only the content changes, so the key can differ only if it
    // depends on the file content.
    QVERIFY(writeFile(changed, readFile(changed) + appended));
    // Installed directly rather than through ask so the speller can be kept to read its identity;
    // cleanup clears it afterwards.
    Speller::setSuggestionCache(cache);
    const auto speller = Speller::fromFiles(aff, dic);
    QVERIFY(speller->identity() != before);
    // Another key: the changed dictionary is asked afresh.
    speller->suggestions(QStringLiteral("teh"));
    // One Hunspell call: the entry stored under the old key was not used for the changed
    // dictionary.
    QCOMPARE(speller->suggestCalls(), 1);
}

void TestSuggestionCache::evictsTheLeastRecentlyUsed()
{
    const QByteArray dictionary(32, 'e');
    auto entry = [](const QString &word) { return QStringList{word + QStringLiteral("-suggestion")}; };
    {
        // Room for 3 entries and no sink.
        SuggestionCache cache(m_file, {}, 3);
        // Every step is written at a later time than the one before.
        for (const QString &word : {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}) {
            cache.insert(dictionary, word, entry(word));
            // Flushed so that each step reaches the file before the next one starts.
            cache.flush();
            QThread::msleep(5);
        }
        QVERIFY(cache.find(dictionary, QStringLiteral("alpha"))); // used again: now the newest
        cache.flush();
        QThread::msleep(5);
        // A fourth entry with room for only 3 pushes one out. Uses run alpha, beta, gamma, alpha
        // again, so beta is now the oldest.
        cache.insert(dictionary, QStringLiteral("delta"), entry(QStringLiteral("delta")));
        cache.flush();
    }
    // A new object with the same capacity sees only what the file holds.
    SuggestionCache reader(m_file, {}, 3);
    QCOMPARE(reader.find(dictionary, QStringLiteral("beta")), std::optional<QStringList>());
    for (const QString &word : {QStringLiteral("alpha"), QStringLiteral("gamma"), QStringLiteral("delta")})
        QCOMPARE(reader.find(dictionary, word), std::optional<QStringList>(entry(word)));
}

void TestSuggestionCache::defaultPathFollowsXdgCacheHome()
{
    // saved is null if the variable was unset; it is then left unset, as qunsetenv leaves it.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    // Both paths are read before the variable is restored, so a failing comparison cannot leave
    // the environment changed.
    const QString withXdg = SuggestionCache::defaultPath();
    qunsetenv("XDG_CACHE_HOME");
    const QString withoutXdg = SuggestionCache::defaultPath();
    if (!saved.isNull())
        qputenv("XDG_CACHE_HOME", saved);
    // With the variable set, the path is under its value; without it, the path falls back to
    // .cache in the home folder, with the same subfolders and file name.
    QCOMPARE(withXdg, QStringLiteral("/somewhere/cache/Quenmark/Orvanite/suggestions.sqlite"));
    QCOMPARE(withoutXdg, QDir::homePath() + QStringLiteral("/.cache/Quenmark/Orvanite/suggestions.sqlite"));
}

// The class and all its slots are declared above, so the generated main can run the test whose
// body follows.
QTEST_GUILESS_MAIN(TestSuggestionCache)
void TestSuggestionCache::networkFolderKeepsARollbackJournal()
{
    const QByteArray dictionary(32, 'n');
    const QStringList the{QStringLiteral("the")};
    const QStringList which{QStringLiteral("which")};
    Warnings warnings;
    QVERIFY(!SuggestionCache::IsOnNetworkFileSystem(m_dir->path())); // a test's temporary folder is local

    // A file made in WAL mode on a local disk, later used from a network folder by two processes.
    {
        // The last argument tells the cache whether a folder is on a network file system;
        // answering false lets this file be created in WAL mode, as the check below shows.
        SuggestionCache local(m_file, warnings.sink(), SuggestionCache::DefaultCapacity, [](const QString &) { return false; });
        local.insert(dictionary, QStringLiteral("teh"), the);
    }
    QCOMPARE(journalMode(m_file), QStringLiteral("wal"));
    QCOMPARE(warnings.messages, QStringList());

    QStringList probed;
    std::mutex probedMutex;
    // Records each folder it is asked about, under a lock, and always answers true.
    const auto network = [&](const QString &folder) {
        const std::lock_guard lock(probedMutex);
        probed << folder;
        return true;
    };
    {
        SuggestionCache a(m_file, warnings.sink(), SuggestionCache::DefaultCapacity, network);
        SuggestionCache b(m_file, warnings.sink(), SuggestionCache::DefaultCapacity, network);
        // a, opened as if on a network folder, still reads the entry written while the file was in
        // WAL mode.
        QCOMPARE(a.find(dictionary, QStringLiteral("teh")), the);
        b.insert(dictionary, QStringLiteral("wich"), which);
        b.flush();
        // b's entry, once flushed, is visible to a: the two connections share it through the file.
        QCOMPARE(a.find(dictionary, QStringLiteral("wich")), which);
        // No -wal file exists while both are open, so neither connection is using WAL.
        QVERIFY(!QFileInfo::exists(m_file + QStringLiteral("-wal")));
        QVERIFY(a.isUsable() && b.isUsable());
    }
    // After both close, the file itself records a rollback journal, so the change of mode was
    // written into it.
    QCOMPARE(journalMode(m_file), QStringLiteral("delete"));
    // The check runs once per opening, each time on the file's absolute folder: two entries for a
    // and b, and none for journalMode.
    QCOMPARE(probed, QStringList(2, QFileInfo(m_file).absolutePath()));
    // One note for each opening (each process), and no failure.
    QCOMPARE(warnings.messages.size(), 2);
    QVERIFY2(warnings.messages.first().contains(QLatin1String("network file system"))
                 && warnings.messages.first().contains(m_file),
             qPrintable(warnings.messages.first()));
}

#include "tst_suggestioncache.moc"
