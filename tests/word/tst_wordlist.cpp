// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/WordList.h"

#include "core/ErrorReport.h"
#include "support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orv::word;
using namespace Qt::StringLiterals;

namespace {

// Returns true only when the file opened and every byte was written, so a short write fails the
// calling QVERIFY instead of leaving a truncated list behind.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened yields a marker text instead of an empty array, so comparing it
// with an expected empty list, or with the bytes written earlier, still fails.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Each slot writes its lists into its own QTemporaryDir, so no test sees files left by another,
// and the folder is removed when the slot returns.
class TestWordList : public QObject
{
    Q_OBJECT

private slots:
    void readsOneWordPerLine_data();
    void readsOneWordPerLine();
    void leavesOutLinesThatAreNotUtf8();
    void failsOnAListThatCannotBeRead();
    void refusesWhatIsNoPlainList_data();
    void refusesWhatIsNoPlainList();
    void leavesOutLinesWithCharactersADocumentCannotHold();
    void userListLivesBesideTheSettings();
    void addsAWordAsANewLine_data();
    void addsAWordAsANewLine();
    void aFailedAddLeavesTheListAsItWas();
};

void TestWordList::readsOneWordPerLine_data()
{
    // Each row gives the raw bytes of a list and the words ReadWordList must return from them,
    // with no line skipped and no problem reported.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << QByteArray("Nguyen\nkubernetes\n") << QStringList{u"Nguyen"_s, u"kubernetes"_s};
    QTest::newRow("no last line end") << QByteArray("Nguyen\nMacBook") << QStringList{u"Nguyen"_s, u"MacBook"_s};
    // Spaces and tabs around a word are trimmed, CR before LF is dropped and blank lines yield no
    // word, so only two words remain from five lines.
    QTest::newRow("CR LF, blank lines, spaces") << QByteArray("\r\n  Nguyen \r\n\r\n\tFenwick\r\n")
                                                << QStringList{u"Nguyen"_s, u"Fenwick"_s};
    // The byte order mark must not become part of the first word.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFNguyen\n") << QStringList{u"Nguyen"_s};
    QTest::newRow("accented, UTF-8") << QByteArray("caf\xC3\xA9\n") << QStringList{u"caf\u00e9"_s};
    // An empty file is a valid list with no words, not an error.
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestWordList::readsOneWordPerLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, words);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.words"_s);
    QVERIFY(writeFile(path, bytes));
    const WordList list = ReadWordList(path);
    QCOMPARE(list.words, words);
    // The path read is kept in the result unchanged, so messages built from the list can name it.
    QCOMPARE(list.path, path);
    QCOMPARE(list.skippedLines, 0);
    // With no problems, DescribeProblems returns an empty string.
    QCOMPARE(DescribeProblems(list), QString());
}

void TestWordList::leavesOutLinesThatAreNotUtf8()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"latin1.words"_s);
    QByteArray bytes("Nguyen\ncaf\xE9\nFenwick\n");
    for (int i = 0; i < 5; ++i)
        bytes += "na\xEFve\n";
    QVERIFY(writeFile(path, bytes));

    const WordList list = ReadWordList(path);
    QCOMPARE(list.words, (QStringList{u"Nguyen"_s, u"Fenwick"_s}));
    QCOMPARE(list.skippedLines, 6);
    QCOMPARE(list.problems, (QStringList{u"line 2 is not UTF-8"_s, u"line 4 is not UTF-8"_s, u"line 5 is not UTF-8"_s}));
    const QString message = DescribeProblems(list);
    QVERIFY2(message.contains(path) && message.contains(u"line 2 is not UTF-8"_s) && message.contains(u"3 more lines"_s),
             qPrintable(message));
    QCOMPARE(readFile(path), bytes); // reading never changes the list
}

void TestWordList::failsOnAListThatCannotBeRead()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing.words"_s);
    try {
        // Without the second argument a missing list is an error whose description names the path
        // and says it does not exist.
        ReadWordList(missing);
        QFAIL("a missing list was read");
    } catch (const orv::core::Failure &failure) {
        QVERIFY2(failure.description().contains(missing) && failure.description().contains(u"does not exist"_s),
                 qPrintable(failure.description()));
    }
    // The user's own list before its first word is simply empty.
    QCOMPARE(ReadWordList(missing, true).words, QStringList());

    const QString folder = dir.filePath(u"folder.words"_s);
    // A folder with a list's name is refused even as the user's own list, although that mode
    // accepts a missing file.
    QVERIFY(QDir().mkpath(folder));
    try {
        ReadWordList(folder, true);
        QFAIL("a folder was read as a list");
    } catch (const orv::core::Failure &failure) {
        QVERIFY2(failure.description().contains(folder) && failure.description().contains(u"folder"_s),
                 qPrintable(failure.description()));
    }
}

void TestWordList::refusesWhatIsNoPlainList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("FIFO") << u"fifo"_s << u"not a regular file"_s;
    QTest::newRow("/dev/zero") << u"/dev/zero"_s << u"not a regular file"_s;
    QTest::newRow("larger than the limit") << u"large"_s << u"larger than 16 MB"_s;
}

void TestWordList::refusesWhatIsNoPlainList()
{
    // Each would hang the run (a FIFO without a writer) or read until memory runs out (a device, a
    // huge file); each is refused at once, as the user's own list and as a list given for a run.
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    // For /dev/zero the row's kind is itself the path; only the FIFO and the large file are made
    // inside the temporary folder.
    QString path = kind;
    if (kind == "fifo"_L1) {
        path = dir.filePath(u"list.words"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "large"_L1) {
        path = dir.filePath(u"list.words"_s);
        QFile file(path);
        // The file holds one valid line, so it is refused for its size alone once resize makes it
        // one byte longer than MaxWordListBytes.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Nguyen\n") == 7);
        QVERIFY(file.resize(MaxWordListBytes + 1)); // sparse: nothing is written
    }
    // Both modes must refuse, so being the user's own list, which excuses a missing file, excuses
    // neither a special file nor an oversized one.
    for (const bool own : {false, true}) {
        try {
            ReadWordList(path, own);
            QFAIL("the list was read");
        } catch (const orv::core::Failure &failure) {
            QVERIFY2(failure.description().contains(path) && failure.description().contains(cause),
                     qPrintable(failure.description()));
        }
    }
    // AddToWordList is checked only on the two paths made in the temporary folder, and must throw
    // there as well.
    if (kind != "/dev/zero"_L1)
        QVERIFY_THROWS_EXCEPTION(orv::core::Failure, AddToWordList(path, u"Nguyen"_s));
}

void TestWordList::leavesOutLinesWithCharactersADocumentCannotHold()
{
    // A NUL would cut the word short ("recieve\0junk" listed "recieve"); a control character would
    // be written into a document by a correction taken from the list.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.words"_s);
    static const char raw[] = "Nguyen\nrecieve\0junk\nAnn\x01\nFenwick\nx\xEF\xBF\xBF\n";
    // sizeof raw counts the NUL the literal adds at its end; subtracting one keeps the embedded
    // NUL but drops that terminator.
    const QByteArray bytes(raw, sizeof raw - 1);
    QVERIFY(writeFile(path, bytes));
    const WordList list = ReadWordList(path);
    QCOMPARE(list.words, (QStringList{u"Nguyen"_s, u"Fenwick"_s}));
    QCOMPARE(list.skippedLines, 3);
    // Each refused character is named as U+ and four hex digits, while the NUL gets its own
    // wording.
    QCOMPARE(list.problems, (QStringList{u"line 2 holds a NUL character"_s,
                                         u"line 3 holds the character U+0001, which a document cannot hold"_s,
                                         u"line 5 holds the character U+FFFF, which a document cannot hold"_s}));
    QVERIFY(DescribeProblems(list).contains(u"line 2 holds a NUL character"_s));
}

void TestWordList::userListLivesBesideTheSettings()
{
    const orv::test::TempSettings settings;
    // The user's list is expected as Orvanite.words in a Quenmark folder below the settings path
    // TempSettings sets up.
    QCOMPARE(UserWordListPath(), settings.path() + u"/Quenmark/Orvanite.words"_s);
}

void TestWordList::addsAWordAsANewLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("after");
    // Each added word ends with LF, even in a list that uses CR LF elsewhere.
    QTest::newRow("new list") << QByteArray() << u"Nguyen"_s << QByteArray("Nguyen\n");
    QTest::newRow("appended") << QByteArray("Fenwick\n") << u"Nguyen"_s << QByteArray("Fenwick\nNguyen\n");
    // A last line without its end gets one before the new word, so the two words do not merge into
    // one line.
    QTest::newRow("last line without its end") << QByteArray("Fenwick") << u"Nguyen"_s << QByteArray("Fenwick\nNguyen\n");
    // A word already listed leaves the file untouched byte for byte, CR LF line ends included.
    QTest::newRow("already there") << QByteArray("Nguyen\r\nFenwick\r\n") << u"Nguyen"_s
                                   << QByteArray("Nguyen\r\nFenwick\r\n");
    // Comparison is case sensitive: "nguyen" does not count as "Nguyen".
    QTest::newRow("case matters") << QByteArray("nguyen\n") << u"Nguyen"_s << QByteArray("nguyen\nNguyen\n");
    // Lines the list cannot use are kept byte for byte.
    QTest::newRow("keeps a line that is not UTF-8") << QByteArray("caf\xE9\n") << u"na\u00efve"_s
                                                     << QByteArray("caf\xE9\nna\xC3\xAFve\n");
}

void TestWordList::addsAWordAsANewLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, word);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    // The folder is made when missing, as for the user's list before its first word.
    const QString path = dir.filePath(u"config/Quenmark/Orvanite.words"_s);
    // An empty before means neither the list nor its folder exists, as in the "new list" row.
    if (!before.isEmpty()) {
        QVERIFY(QDir().mkpath(dir.filePath(u"config/Quenmark"_s)));
        QVERIFY(writeFile(path, before));
    }
    AddToWordList(path, word);
    QCOMPARE(readFile(path), after);
    // The added word must also read back through ReadWordList, not only appear among the bytes.
    QVERIFY(ReadWordList(path).words.contains(word));
    // Written through a temporary file renamed over the list: nothing else is left beside it.
    QCOMPARE(QDir(dir.filePath(u"config/Quenmark"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"Orvanite.words"_s});
}

void TestWordList::aFailedAddLeavesTheListAsItWas()
{
    QTemporaryDir dir;
    // Not one word: refused before anything is written.
    const QString path = dir.filePath(u"list.words"_s);
    QVERIFY(writeFile(path, "Fenwick\n"));
    // A line break, only spaces and a control character each make the text unusable as one line of
    // the list.
    QVERIFY_THROWS_EXCEPTION(orv::core::Failure, AddToWordList(path, u"two\nlines"_s));
    QVERIFY_THROWS_EXCEPTION(orv::core::Failure, AddToWordList(path, u"  "_s));
    QVERIFY_THROWS_EXCEPTION(orv::core::Failure, AddToWordList(path, u"Ann\u0001"_s));
    // The three refusals leave the file as it was.
    QCOMPARE(readFile(path), QByteArray("Fenwick\n"));

    // A list whose folder cannot be made (a file stands in its way).
    const QString blocked = dir.filePath(u"file/list.words"_s);
    // A plain file named file occupies the place the folder must take, so making the folder fails.
    QVERIFY(writeFile(dir.filePath(u"file"_s), "not a folder"));
    try {
        AddToWordList(blocked, u"Nguyen"_s);
        QFAIL("a list was written below a file");
    } catch (const orv::core::Failure &failure) {
        QVERIFY2(failure.description().contains(blocked), qPrintable(failure.description()));
    }
    // The failed add must neither overwrite nor remove the file that was in the way.
    QCOMPARE(readFile(dir.filePath(u"file"_s)), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestWordList)
#include "tst_wordlist.moc"
