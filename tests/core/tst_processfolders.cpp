// SPDX-License-Identifier: GPL-3.0-or-later
// Folders named after the process that made them, and the removal of those a killed process left.
#include "core/ProcessFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// The id of a process that has ended (and been reaped).
qint64 endedProcess()
{
    // The child leaves at once through _exit, which skips the exit handlers and buffer flushing it
    // inherited; the parent waits for it, so the returned id names a process that has ended, and 0
    // is returned if fork or waitpid fails.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child ? qint64(child) : 0;
}

// Creates the parent folders first; a failing QVERIFY here leaves only this helper, not the
// calling test.
void makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a user's document");
}

} // namespace

// ProcessFolderTemplate builds the name pattern for a temporary folder, and
// RemoveStaleProcessFolders deletes folders under a parent whose names carry the id of an ended
// process, returning how many it removed.
class TestProcessFolders : public QObject
{
    Q_OBJECT

private slots:
    void templateNamesThisProcess();
    void onlyFoldersOfEndedProcessesAreRemoved_data();
    void onlyFoldersOfEndedProcessesAreRemoved();
    void linksAreRemovedNotFollowed();
};

void TestProcessFolders::templateNamesThisProcess()
{
    QTemporaryDir parent;
    // QTemporaryDir fills in the random part of the template; the name must begin with the prefix,
    // a dash, this process's id and another dash.
    QTemporaryDir folder(core::ProcessFolderTemplate(parent.path(), u"orvanite-batch"_s));
    QVERIFY(folder.isValid());
    QVERIFY2(QFileInfo(folder.path()).fileName().startsWith(u"orvanite-batch-%1-"_s.arg(::getpid())),
             qPrintable(folder.path()));
    // This process runs: its folder stays.
    QCOMPARE(core::RemoveStaleProcessFolders(parent.path(), u"orvanite-batch"_s), 0);
    QVERIFY(QFileInfo::exists(folder.path()));
}

// Only a name made of exactly the prefix, a dash, a decimal process id and a dash counts; the ids
// of init (1) and of this process are running, and an id too large for a process id is kept.
void TestProcessFolders::onlyFoldersOfEndedProcessesAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    const qint64 ended = endedProcess();
    QVERIFY(ended > 0);
    QTest::newRow("ended process") << u"orvanite-batch-%1-a1B2c3"_s.arg(ended) << true;
    QTest::newRow("running process (init)") << u"orvanite-batch-1-a1B2c3"_s << false;
    QTest::newRow("this process") << u"orvanite-batch-%1-a1B2c3"_s.arg(::getpid()) << false;
    QTest::newRow("no process id") << u"orvanite-batch-a1B2c3"_s << false;
    QTest::newRow("another prefix") << u"orvanite-convert-%1-a1B2c3"_s.arg(ended) << false;
    QTest::newRow("longer prefix") << u"orvanite-batchx-%1-a1B2c3"_s.arg(ended) << false;
    QTest::newRow("id out of range") << u"orvanite-batch-99999999999999-a1B2c3"_s << false;
}

void TestProcessFolders::onlyFoldersOfEndedProcessesAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir parent;
    const QString folder = parent.filePath(name);
    // A file in a subfolder, hidden by its leading dot, shows that removal takes the whole tree
    // and that a kept folder keeps its content.
    makeFile(folder + u"/Quarterl.docx"_s);
    makeFile(folder + u"/deeper/.hidden"_s);

    QCOMPARE(core::RemoveStaleProcessFolders(parent.path(), u"orvanite-batch"_s), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(folder), !removed);
    if (!removed)
        QVERIFY(QFileInfo::exists(folder + u"/deeper/.hidden"_s));
}

// The link inside the stale folder goes with the folder while the file at its target survives, and
// an entry that is itself a link is neither counted nor removed even though its name matches.
void TestProcessFolders::linksAreRemovedNotFollowed()
{
    const qint64 ended = endedProcess();
    QVERIFY(ended > 0);
    QTemporaryDir parent;
    QTemporaryDir elsewhere;
    makeFile(elsewhere.filePath(u"precious.docx"_s));
    // A stale folder holding a link out, and a link that has a stale folder's name.
    const QString stale = parent.filePath(u"orvanite-batch-%1-aaaaaa"_s.arg(ended));
    QVERIFY(QDir().mkpath(stale));
    QVERIFY(QFile::link(elsewhere.path(), stale + u"/out"_s));
    const QString posing = parent.filePath(u"orvanite-batch-%1-bbbbbb"_s.arg(ended));
    QVERIFY(QFile::link(elsewhere.path(), posing));

    QCOMPARE(core::RemoveStaleProcessFolders(parent.path(), u"orvanite-batch"_s), 1);
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo(posing).isSymLink());
    QVERIFY(QFileInfo::exists(elsewhere.filePath(u"precious.docx"_s)));
}

QTEST_GUILESS_MAIN(TestProcessFolders)
#include "tst_processfolders.moc"
