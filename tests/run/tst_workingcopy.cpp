// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WorkingCopy.h"

#include "DocxFixture.h"
#include "support/OdtFixture.h"

#include "core/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv;
using namespace orv::run;
using namespace Qt::StringLiterals;

namespace {
// QVERIFY returns only from this helper, so a failed open is recorded while the calling test goes
// on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file reads as empty, which differs from any expected non-empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The id of a process that has ended (and been reaped).
qint64 endedProcess()
{
    // The child exits at once and the parent reaps it, so the id no longer names a running process
    // unless the system hands it out again.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    // Gives 0 when fork or waitpid fails, which the caller rejects with its check ended > 0.
    return child > 0 && ::waitpid(child, &status, 0) == child ? qint64(child) : 0;
}
} // namespace

class TestWorkingCopy : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void tempFolderFromEnvironment();
    void privateTempFolderWithoutEnvironment();
    void copyIsExact();
    void copyRefusesWhatAlreadyStandsThere_data();
    void copyRefusesWhatAlreadyStandsThere();
    void missingDocumentNamesIt();
    void specialFilesAreRefusedWithoutWaiting_data();
    void specialFilesAreRefusedWithoutWaiting();
    void identityTellsEveryChange();
    void workingFoldersBelongToTheirProcess();
};

void TestWorkingCopy::names_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("copy");

    // The name before the extension is cut to its first eight characters, "Quarterly report"
    // becoming "Quarterl"; the extension is kept.
    QTest::newRow("long name") << u"/docs/Quarterly report.docx"_s << u"/tmp/Quarterl.docx"_s;
    // Only the last dot splits off the extension, so "a.b" is a name of three characters and stays
    // whole.
    QTest::newRow("short name") << u"/docs/a.b.doc"_s << u"/tmp/a.b.doc"_s;
    QTest::newRow("exactly eight") << u"/docs/abcdefgh.odt"_s << u"/tmp/abcdefgh.odt"_s;
    // A dot in a folder's name is not the document's extension.
    QTest::newRow("no dot in name, unknown format") << u"/docs.old/readme"_s << u"/tmp/readme"_s;
    // A name without an extension gets its format's, from the document's first bytes.
    QTest::newRow("Word document without extension") << u"docx:Quarterly report"_s << u"/tmp/Quarterl.docx"_s;
    QTest::newRow("OpenDocument without extension") << u"odt:minutes"_s << u"/tmp/minutes.odt"_s;
    QTest::newRow("RTF without extension") << u"rtf:memo"_s << u"/tmp/memo.rtf"_s;
    QTest::newRow("text without extension") << u"txt:notes"_s << u"/tmp/notes"_s;
}

void TestWorkingCopy::names()
{
    QFETCH(QString, document);
    QFETCH(QString, copy);
    // "KIND:NAME" makes a file NAME of that kind first.
    const QTemporaryDir dir;
    // For a "KIND:NAME" row the file is written into a temporary folder, and only its name and
    // content matter for the expected path.
    if (document.contains(u':')) {
        const QString kind = document.section(u':', 0, 0);
        document = dir.filePath(document.section(u':', 1));
        if (kind == u"docx"_s)
            test::writeDocx(document, {u"text"_s});
        else if (kind == u"odt"_s)
            QVERIFY(test::OdtFixture{{u"text"_s}}.write(document));
        else
            writeFile(document, kind == u"rtf"_s ? "{\\rtf1 text}" : "plain text");
    }
    // The first argument is the folder the copy goes in; the document's own folder does not appear
    // in the result.
    QCOMPARE(WorkingCopyPath(u"/tmp"_s, document), copy);
}

void TestWorkingCopy::tempFolderFromEnvironment()
{
    // The TEMP value is returned as given, even for a folder that does not exist.
    qputenv("TEMP", "/some/where");
    QCOMPARE(TempFolder(), u"/some/where"_s);
    qunsetenv("TEMP");
}

void TestWorkingCopy::privateTempFolderWithoutEnvironment()
{
    // TMPDIR is pointed at a fresh folder so the private folder is made where the test can check
    // it; the old value is put back at the end.
    QTemporaryDir systemTemp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", systemTemp.path().toLocal8Bit());
    qunsetenv("TEMP");

    const QString folder = TempFolder();
    // The private folder must sit directly inside the TMPDIR folder.
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(systemTemp.path()).absoluteFilePath());
    struct stat status {};
    // lstat is used so a link in the folder's place is seen as a link, not followed.
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    // Only the owner may read, write or enter the folder.
    QCOMPARE(status.st_mode & 0777, 0700u);
    QCOMPARE(TempFolder(), folder); // made once, then reused

    // A folder others may enter is not used.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QVERIFY_THROWS_EXCEPTION(core::Failure, TempFolder());
    // Nor a link planted in its place.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(systemTemp.path() + u"/elsewhere"_s));
    QVERIFY(QFile::link(systemTemp.path() + u"/elsewhere"_s, folder));
    QVERIFY_THROWS_EXCEPTION(core::Failure, TempFolder());

    qputenv("TMPDIR", savedTmp);
}

void TestWorkingCopy::copyIsExact()
{
    QTemporaryDir dir;
    // Since 7 and 256 share no factor, i * 7 cast to char runs through every byte value, zero
    // included, so only a byte-exact copy matches.
    QByteArray data(200000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    writeFile(dir.filePath(u"doc.docx"_s), data);
    // The identity returned is that of the source document as it was read, not of the copy.
    const core::FileIdentity read = CopyToWorkingCopy(dir.filePath(u"doc.docx"_s), dir.filePath(u"copy.docx"_s));
    QCOMPARE(readFile(dir.filePath(u"copy.docx"_s)), data);
    // What the copy tells about the document it read is the document as it stands.
    QCOMPARE(read.size, data.size());
    QVERIFY(core::FileIdentity::of(dir.filePath(u"doc.docx"_s)) == read);
}

void TestWorkingCopy::copyRefusesWhatAlreadyStandsThere_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a file") << false;
    QTest::newRow("a symbolic link") << true;
}

// Whatever already stands at the copy's path, a file or a link, makes the copy fail.
void TestWorkingCopy::copyRefusesWhatAlreadyStandsThere()
{
    QFETCH(bool, link);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"doc.docx"_s), "new content");
    writeFile(dir.filePath(u"victim"_s), "precious");
    const QString copy = dir.filePath(u"copy.docx"_s);
    if (link)
        QVERIFY(QFile::link(dir.filePath(u"victim"_s), copy));
    else
        writeFile(copy, "older copy");

    QVERIFY_THROWS_EXCEPTION(core::Failure, CopyToWorkingCopy(dir.filePath(u"doc.docx"_s), copy));
    // Nothing is written through the link into the file it points at.
    QCOMPARE(readFile(dir.filePath(u"victim"_s)), QByteArray("precious"));
    if (!link)
        QCOMPARE(readFile(copy), QByteArray("older copy"));
}

void TestWorkingCopy::missingDocumentNamesIt()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing.docx"_s);
    try {
        CopyToWorkingCopy(missing, dir.filePath(u"copy.docx"_s));
        QFAIL("the copy of a missing document succeeded");
    } catch (const core::Failure &failure) {
        // The failure's description must name the missing document's path.
        QVERIFY2(failure.description().contains(missing), qPrintable(failure.description()));
    }
    // A failed copy leaves no file behind.
    QVERIFY(!QFile::exists(dir.filePath(u"copy.docx"_s)));
}

void TestWorkingCopy::specialFilesAreRefusedWithoutWaiting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << u"a named pipe"_s;
    QTest::newRow("device") << u"a device"_s;
    QTest::newRow("folder") << u"a folder"_s;
}

void TestWorkingCopy::specialFilesAreRefusedWithoutWaiting()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // A named pipe, /dev/null and a folder are each refused, and the description must name both
    // the path and what kind of file it is.
    QString special = dir.filePath(u"special.docx"_s);
    if (kind == u"a named pipe") // with no writer, a blocking open would wait for ever
        QCOMPARE(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
    else if (kind == u"a device")
        special = u"/dev/null"_s;
    else
        QVERIFY(QDir().mkpath(special));
    const QString copy = dir.filePath(u"copy.docx"_s);
    try {
        CopyToWorkingCopy(special, copy);
        QFAIL("a special file was copied");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().contains(special) && failure.description().contains(kind),
                 qPrintable(failure.description()));
    }
    QVERIFY(!QFile::exists(copy));
}

void TestWorkingCopy::identityTellsEveryChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.docx"_s);
    writeFile(path, "first");
    // Two readings of an unchanged file give equal identities.
    const std::optional<core::FileIdentity> first = core::FileIdentity::of(path);
    QVERIFY(first);
    QVERIFY(core::FileIdentity::of(path) == first);

    // The same length, written again in place: only the modification time tells.
    const timespec earlier[2] = {{1000000000, 1}, {1000000000, 1}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), earlier, 0), 0);
    const std::optional<core::FileIdentity> touched = core::FileIdentity::of(path);
    QVERIFY(touched != first);
    QCOMPARE(touched->mtimeNs, 1000000000LL * 1000000000 + 1);
    // Changing the times keeps the inode, so only the modification time tells the two apart.
    QCOMPARE(touched->inode, first->inode);

    // Another file renamed over it: another inode.
    writeFile(dir.filePath(u"other"_s), "first");
    // The rename swaps in another file of the same length and content under the same path.
    QVERIFY(::rename(QFile::encodeName(dir.filePath(u"other"_s)).constData(), QFile::encodeName(path).constData()) == 0);
    QVERIFY(core::FileIdentity::of(path)->inode != first->inode);

    QVERIFY(QFile::remove(path));
    // A file that no longer exists has no identity.
    QVERIFY(!core::FileIdentity::of(path));
}

void TestWorkingCopy::workingFoldersBelongToTheirProcess()
{
    QTemporaryDir temp;
    // TEMP points at a fresh folder, so the working folders and the planted stale ones end up side
    // by side in one place.
    qputenv("TEMP", QFile::encodeName(temp.path()));
    const QDir tempDir(temp.path());

    // Two folders of one process never coincide, and each is named after it.
    auto first = MakeWorkingFolder(u"orvanite"_s);
    auto second = MakeWorkingFolder(u"orvanite"_s);
    QVERIFY(first->path() != second->path());
    for (const auto *folder : {first.get(), second.get()}) {
        QCOMPARE(QFileInfo(folder->path()).path(), temp.path());
        // Each folder's name starts with the prefix and this process's id, then a dash and a
        // further suffix.
        QVERIFY(QFileInfo(folder->path()).fileName().startsWith(u"orvanite-%1-"_s.arg(::getpid())));
    }

    // A folder of an ended process, with a copy of a user's document in it, goes; the folders of
    // this process and those of the command-line tool stay.
    const qint64 ended = endedProcess();
    QVERIFY(ended > 0);
    // Names in the pattern of a working folder, carrying the id of the ended process.
    const QString stale = u"orvanite-%1-Xy12ab"_s.arg(ended);
    const QString batchStale = u"orvanite-batch-%1-Xy12ab"_s.arg(ended);
    for (const QString &name : {stale, batchStale}) {
        QVERIFY(tempDir.mkdir(name));
        writeFile(tempDir.filePath(name + u"/Report.docx"_s), "copy");
    }
    // A document in a folder of this live process shows that a folder in use keeps its contents.
    writeFile(first->filePath(u"Letter.docx"_s), "copy");
    RemoveStaleWorkingFolders(u"orvanite"_s);
    QVERIFY(!tempDir.exists(stale));
    QVERIFY(tempDir.exists(batchStale)); // the tool's own, removed by the tool
    QVERIFY(QFile::exists(first->filePath(u"Letter.docx"_s)));
    QVERIFY(QFileInfo(second->path()).isDir());

    // The folder goes with its owner.
    const QString firstPath = first->path();
    // Releasing the owning pointer removes the folder from disk.
    first.reset();
    QVERIFY(!QFileInfo::exists(firstPath));
    qunsetenv("TEMP");
}

QTEST_MAIN(TestWorkingCopy)
#include "tst_workingcopy.moc"
