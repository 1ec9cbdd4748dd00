// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ErrorReport.h"
#include "core/PathHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>

using namespace orv;
using namespace Qt::StringLiterals;

// Data-driven cases: each *_data slot adds columns and named rows, and the slot of the same name
// reads one row at a time through QFETCH.
class PathHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void splitting_data();
    void splitting();
    void extensions_data();
    void extensions();
    void fixBackslashes_data();
    void fixBackslashes();
    void joinRoundTrip_data();
    void joinRoundTrip();
    void longStringsOverflow();
    void existenceAndFolders();
    void deleting();
    void programFolderThroughLinks_data();
    void programFolderThroughLinks();
};

// GetFileName keeps what follows the last separator and GetFolderPart what precedes it, separator
// included; without a separator the folder part is empty, and a trailing separator leaves an empty
// name.
void PathHelpersTest::splitting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folderPart");

    // The last "/" here is at index 10, so the folder part is the first 11 characters and the name
    // is the rest, dots and all.
    QTest::newRow("full path") << u"/home/docs/Report.final.docx"_s << u"Report.final.docx"_s << u"/home/docs/"_s;
    QTest::newRow("bare name") << u"a.doc"_s << u"a.doc"_s << u""_s;
    QTest::newRow("trailing separator") << u"/home/docs/"_s << u""_s << u"/home/docs/"_s;
    QTest::newRow("root file") << u"/a.doc"_s << u"a.doc"_s << u"/"_s;
    QTest::newRow("empty") << u""_s << u""_s << u""_s;
}

void PathHelpersTest::splitting()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, folderPart);
    QCOMPARE(core::GetFileName(path), fileName);
    QCOMPARE(core::GetFolderPart(path), folderPart);
}

// Both helpers split at the last dot in the whole string; with no dot each returns the input
// unchanged, a trailing dot gives an empty extension, and a dot at the very start is kept by
// RemoveExtension though GetExtension still splits there.
void PathHelpersTest::extensions_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("withoutExtension");
    QTest::addColumn<QString>("extension");

    QTest::newRow("two dots") << u"Report.final.docx"_s << u"Report.final"_s << u"docx"_s;
    QTest::newRow("a.b.doc") << u"a.b.doc"_s << u"a.b"_s << u"doc"_s;
    QTest::newRow("leading dot only") << u".profile"_s << u".profile"_s << u"profile"_s;
    QTest::newRow("no dot") << u"README"_s << u"README"_s << u"README"_s;
    QTest::newRow("trailing dot") << u"name."_s << u"name"_s << u""_s;
    QTest::newRow("empty") << u""_s << u""_s << u""_s;
    // The search for the dot includes the folders.
    QTest::newRow("dot in folder") << u"/x.y/file"_s << u"/x"_s << u"y/file"_s;
}

void PathHelpersTest::extensions()
{
    QFETCH(QString, input);
    QFETCH(QString, withoutExtension);
    QFETCH(QString, extension);
    QCOMPARE(core::RemoveExtension(input), withoutExtension);
    QCOMPARE(core::GetExtension(input), extension);
}

// FixBackslashes collapses each doubled separator inside the path in a single left-to-right pass,
// so a run of three keeps two and a run of four becomes two, while a leading run of any length
// shrinks to one separator.
void PathHelpersTest::fixBackslashes_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("clean") << u"/home/a.doc"_s << u"/home/a.doc"_s;
    QTest::newRow("doubled inside") << u"/out//a.doc"_s << u"/out/a.doc"_s;
    QTest::newRow("one pass: triple becomes double") << u"dir///a.doc"_s << u"dir//a.doc"_s;
    QTest::newRow("four become two") << u"dir////a"_s << u"dir//a"_s;
    QTest::newRow("leading run becomes one") << u"///srv//share/x.doc"_s << u"/srv/share/x.doc"_s;
    QTest::newRow("leading double") << u"//x"_s << u"/x"_s;
    QTest::newRow("single leading") << u"/x"_s << u"/x"_s;
    QTest::newRow("only separators") << u"///"_s << u"/"_s;
    QTest::newRow("relative") << u"a//b"_s << u"a/b"_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void PathHelpersTest::fixBackslashes()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(core::FixBackslashes(input), expected);
}

void PathHelpersTest::joinRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("nested") << u"/home/docs/Report.final.docx"_s;
    QTest::newRow("root") << u"/a.doc"_s;
    QTest::newRow("non-ASCII") << u"/home/Zoë/été/naïve.docx"_s;
}

void PathHelpersTest::joinRoundTrip()
{
    // Folder part + separator + name gives a doubled separator that FixBackslashes removes.
    QFETCH(QString, path);
    // For "/a.doc" the join is "/" + "/" + "a.doc" = "//a.doc", and the leading double then
    // shrinks back to "/a.doc".
    QCOMPARE(core::FixBackslashes(core::GetFolderPart(path) + core::PathSeparator + core::GetFileName(path)), path);
}

// The limit is inclusive: a string of exactly PathPositionLimit characters (limit - 4 letters plus
// ".doc") still works, and one character more makes each of the three helpers tried below raise
// Failure number 6.
void PathHelpersTest::longStringsOverflow()
{
    const QString atLimit = QString(core::PathPositionLimit - 4, u'a') + QStringLiteral(".doc");
    QCOMPARE(core::GetExtension(atLimit), QStringLiteral("doc"));

    const QString tooLong = atLimit + u'x';
    // The three helpers share one signature, so their addresses fit one initializer list and each
    // is called in turn.
    for (auto helper : {&core::GetFolderPart, &core::RemoveExtension, &core::GetExtension}) {
        try {
            helper(tooLong);
            QFAIL("a string over the limit must raise Overflow");
        } catch (const core::Failure &failure) {
            QCOMPARE(failure.number(), 6);
        }
    }
    // The helpers that count nothing accept any length.
    QCOMPARE(core::GetFileName(tooLong), tooLong);
    QCOMPARE(core::FixBackslashes(tooLong), tooLong);
}

// IsFolder answers in three ways: true for a folder, false for a file, and no value at all when
// nothing exists at the path; FileExists is false for an empty path.
void PathHelpersTest::existenceAndFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.doc"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QVERIFY(core::FileExists(file));
    QVERIFY(!core::FileExists(dir.filePath(QStringLiteral("missing.doc"))));
    QVERIFY(!core::FileExists(QString()));

    QCOMPARE(core::IsFolder(dir.path()), std::optional<bool>(true));
    QCOMPARE(core::IsFolder(file), std::optional<bool>(false));
    const std::optional<bool> missing = core::IsFolder(dir.filePath(QStringLiteral("missing")));
    QVERIFY(!missing.has_value());
    QVERIFY(missing != std::optional<bool>(true)); // a test for "true" fails on the empty result
}

// The file is made read-only (mode 0444: read for all, write for none) so the test shows that the
// quiet delete still removes it.
void PathHelpersTest::deleting()
{
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("ro.doc"));
    QFile f(readOnly);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0444) == 0);

    core::DeleteFileQuietly(readOnly);
    QVERIFY(!QFile::exists(readOnly));

    // Missing files: the quiet delete shows and throws nothing; the forced one names the file.
    core::DeleteFileQuietly(readOnly);
    try {
        core::ForceDeleteFile(readOnly);
        QFAIL("deleting a missing file must fail");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.description().contains(readOnly), qPrintable(failure.description()));
    }
    // A folder is not a file: neither helper removes it.
    core::DeleteFileQuietly(dir.path());
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void PathHelpersTest::programFolderThroughLinks_data()
{
    // How this test program is started again: through links laid out as the installed programs are
    // (/usr/bin/orvanite -> ../lib/orvanite/orvanite).
    QTest::addColumn<QString>("linkTarget"); // "@" stands for this program's real path
    QTest::addColumn<bool>("throughSecondLink");

    // "@" makes the link point at the program by its absolute path, any other value by a path
    // relative to usr/bin, and the third row puts a second link in front of the first.
    QTest::newRow("absolute link") << u"@"_s << false;
    QTest::newRow("relative link") << u"relative"_s << false;
    QTest::newRow("link to a link") << u"@"_s << true;
}

// The child is this same test binary started through the link with the environment variable set,
// so main prints ProgramFolder() instead of running tests; the output must equal the canonical
// folder of the real binary, which holds only if every link in the chain is resolved.
void PathHelpersTest::programFolderThroughLinks()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, throughSecondLink);
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"usr/bin"_s));
    const QString binFolder = dir.filePath(u"usr/bin"_s);
    const QString target = linkTarget == u"@"_s ? program : QDir(binFolder).relativeFilePath(program);
    QString link = binFolder + u"/tst_pathhelpers"_s;
    QVERIFY(QFile::link(target, link));
    if (throughSecondLink) {
        const QString second = dir.filePath(u"second"_s);
        QVERIFY(QFile::link(link, second));
        link = second;
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ORVANITE_TEST_PRINT_PROGRAM_FOLDER"_s, u"1"_s);
    child.setProcessEnvironment(environment);
    child.start(link, {});
    // waitForFinished returns false if the child has not ended within 30 seconds.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // Only the folder is printed, with no newline, so the output is compared whole; canonicalPath
    // has no trailing separator, so ProgramFolder's text must match that form exactly.
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), QFileInfo(program).canonicalPath());
}

// A hand-written main takes the place of QTEST_MAIN so the child mode is checked before any test
// runs.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Started again by programFolderThroughLinks: tell the folder this program finds for itself.
    if (qEnvironmentVariableIsSet("ORVANITE_TEST_PRINT_PROGRAM_FOLDER")) {
        // encodeName gives the local 8-bit file name form, which the parent turns back with
        // fromLocal8Bit.
        std::fputs(QFile::encodeName(core::ProgramFolder()).constData(), stdout);
        return 0;
    }
    PathHelpersTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pathhelpers.moc"
