#include "doclist/DocumentListModel.h"
#include "doclist/FolderWalk.h"
#include "core/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

void makeFile(const QString &path, QFile::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x");
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

void makeFolder(const QString &path)
{
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

QStringList entries(const DocumentListModel &list)
{
    QStringList texts;
    for (int i = 1; i <= list.count(); ++i)
        texts.append(list.entryText(i));
    return texts;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

class FolderWalkTest : public QObject
{
    Q_OBJECT

private slots:
    void breadthFirstOrder();
    void folderWithoutSubFolders();
    void skippedFolderNames_data();
    void skippedFolderNames();
    void hiddenFolderIsWalked();
    void longPathsAreNotListed();
    void deniedFolderIsDropped();
    void filesByPattern_data();
    void filesByPattern();
    void specialFilesAreNotAccessible();
    void missingOrEmptyFolderHasNoFiles();
    void attributes();
    void addFolderFilesSkips();
    void addFolderFilesNormalisesDoubledSeparator();
    void hiddenReadOnlyFileIsAdded();
    void oddCharacters_data();
    void oddCharacters();
};

void FolderWalkTest::breadthFirstOrder()
{
    QTemporaryDir dir;
    const QString r = dir.path() + u'/';
    for (const char *sub : {"a/x", "a/y", "b/z"})
        makeFolder(r + QString::fromLatin1(sub));

    QStringList folders{r};
    GetSubDirectories2016(folders, true);

    // Level by level; within a level the system's order of the parents, then of their children.
    QCOMPARE(folders.size(), 6);
    QCOMPARE(folders.at(0), r);
    QCOMPARE(toSet(folders.mid(1, 2)), (QSet<QString>{r + u"a/"_s, r + u"b/"_s}));
    const QStringList level2 = folders.mid(3);
    QCOMPARE(toSet(level2), (QSet<QString>{r + u"a/x/"_s, r + u"a/y/"_s, r + u"b/z/"_s}));
    const bool aFirst = folders.at(1) == r + u"a/"_s;
    QCOMPARE(level2.at(aFirst ? 2 : 0), r + u"b/z/"_s);
}

void FolderWalkTest::folderWithoutSubFolders()
{
    QTemporaryDir dir;
    makeFile(dir.filePath(u"only.doc"_s));
    QStringList folders{dir.path() + u'/'};
    const QStringList before = folders;
    GetSubDirectories2016(folders, true);
    QCOMPARE(folders, before);
}

void FolderWalkTest::skippedFolderNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("control character") << QByteArray("tab\there");
    QTest::newRow("C1 control (U+0085)") << QByteArray("next\xc2\x85line");
    QTest::newRow("question mark") << QByteArray("what?");
    QTest::newRow("undecodable bytes") << QByteArray("latin\xe9");
}

void FolderWalkTest::skippedFolderNames()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    const QByteArray odd = QFile::encodeName(dir.path()) + '/' + name;
    QVERIFY(::mkdir(odd.constData(), 0755) == 0);
    QVERIFY(::mkdir((odd + "/below").constData(), 0755) == 0);
    makeFolder(dir.filePath(u"plain"_s));

    QStringList folders{dir.path() + u'/'};
    GetSubDirectories2016(folders, true);
    // Names the locale cannot decode cannot be removed through QDir: clean up by bytes.
    ::rmdir((odd + "/below").constData());
    ::rmdir(odd.constData());
    QCOMPARE(folders, (QStringList{dir.path() + u'/', dir.path() + u"/plain/"_s}));
}

void FolderWalkTest::hiddenFolderIsWalked()
{
    // Hidden alone (18) is not a refused value: only hidden system folders are, and nothing is a
    // system folder here.
    QTemporaryDir dir;
    makeFolder(dir.filePath(u".hidden/deeper"_s));
    makeFile(dir.filePath(u".hidden/deeper/a.doc"_s));

    QStringList folders{dir.path() + u'/'};
    GetSubDirectories2016(folders, true);
    QCOMPARE(folders.last(), dir.path() + u"/.hidden/deeper/"_s);

    DocumentListModel list;
    AddFolderFiles(list, folders, u"*.doc"_s);
    QCOMPARE(entries(list), QStringList{dir.path() + u"/.hidden/deeper/a.doc"_s});
}

void FolderWalkTest::longPathsAreNotListed()
{
    QTemporaryDir dir;
    const QString segment(50, u'n');
    QString path = dir.path();
    QStringList chain;
    while (path.size() < WalkNameLimit + 60) {
        path += u'/' + segment;
        chain.append(path + u'/');
    }
    makeFolder(path);

    QStringList folders{dir.path() + u'/'};
    GetSubDirectories2016(folders, true);
    // The first folder whose path reaches the limit is still listed, but nothing below it.
    qsizetype firstLong = 0;
    while (chain.at(firstLong).size() < WalkNameLimit)
        ++firstLong;
    QCOMPARE(folders.mid(1), chain.mid(0, firstLong + 1));
}

void FolderWalkTest::deniedFolderIsDropped()
{
    if (runningAsRoot())
        QSKIP("Running as root: folder permissions do not deny listing, so a denied folder cannot be made");
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"open/inner"_s));
    makeFolder(dir.filePath(u"closed/inner"_s));
    makeFile(dir.filePath(u"closed/secret.doc"_s));
    makeFile(dir.filePath(u"open/inner/a.doc"_s));
    QVERIFY(QFile::setPermissions(dir.filePath(u"closed"_s), {}));

    QStringList folders{dir.path() + u'/'};
    GetSubDirectories2016(folders, true);
    QFile::setPermissions(dir.filePath(u"closed"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(toSet(folders),
             (QSet<QString>{dir.path() + u'/', dir.path() + u"/open/"_s, dir.path() + u"/open/inner/"_s}));
    DocumentListModel list;
    AddFolderFiles(list, folders, u"*.*"_s);
    QCOMPARE(entries(list), QStringList{dir.path() + u"/open/inner/a.doc"_s});
}

void FolderWalkTest::filesByPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    const QStringList all{u"a.doc"_s, u"B.DOC"_s, u"c.docx"_s, u"d.txt"_s, u".hidden.doc"_s, u"noext"_s};
    QTest::newRow("*.doc, any letter case, hidden included")
        << u"*.doc"_s << QStringList{u"a.doc"_s, u"B.DOC"_s, u".hidden.doc"_s};
    QTest::newRow("*.* is every file") << u"*.*"_s << all;
    QTest::newRow("* is every file") << u"*"_s << all;
    QTest::newRow("*.do*") << u"*.do*"_s << QStringList{u"a.doc"_s, u"B.DOC"_s, u"c.docx"_s, u".hidden.doc"_s};
    QTest::newRow("*.TXT") << u"*.TXT"_s << QStringList{u"d.txt"_s};
    QTest::newRow("no match") << u"*.odt"_s << QStringList{};
}

void FolderWalkTest::filesByPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    for (const char *name : {"a.doc", "B.DOC", "c.docx", "d.txt", ".hidden.doc", "noext"})
        makeFile(dir.filePath(QString::fromLatin1(name)));
    makeFolder(dir.filePath(u"folder.doc"_s)); // folders are never returned

    QCOMPARE(toSet(GetFilesInFolder(dir.path(), pattern)), toSet(expected));
    QCOMPARE(toSet(GetFilesInFolder(dir.path() + u'/', pattern)), toSet(expected));
}

void FolderWalkTest::specialFilesAreNotAccessible()
{
    QTemporaryDir dir;
    makeFile(dir.filePath(u"real.doc"_s));
    QVERIFY(QFile::link(dir.filePath(u"real.doc"_s), dir.filePath(u"link.doc"_s)));
    QVERIFY(QFile::link(dir.filePath(u"missing.doc"_s), dir.filePath(u"dangling.doc"_s)));
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.doc"_s)).constData(), 0644) == 0);

    // A named pipe must neither block the search nor be listed.
    QCOMPARE(toSet(GetFilesInFolder(dir.path(), u"*.doc"_s)), (QSet<QString>{u"real.doc"_s, u"link.doc"_s}));
    QVERIFY(!FileIsAccessible(dir.path()));
}

void FolderWalkTest::missingOrEmptyFolderHasNoFiles()
{
    QTemporaryDir dir;
    QVERIFY(GetFilesInFolder(dir.path(), u"*.*"_s).isEmpty());
    QVERIFY(GetFilesInFolder(dir.filePath(u"missing"_s), u"*.*"_s).isEmpty());
}

void FolderWalkTest::attributes()
{
    QTemporaryDir dir;
    makeFile(dir.filePath(u"plain.doc"_s));
    makeFile(dir.filePath(u".~lock.plain.doc#"_s));
    makeFolder(dir.filePath(u"sub"_s));
    makeFolder(dir.filePath(u".sub"_s));
    QVERIFY(QFile::link(dir.filePath(u"plain.doc"_s), dir.filePath(u"alias.doc"_s)));

    QCOMPARE(FileAttributes(dir.filePath(u"plain.doc"_s)), AttrArchive);
    QCOMPARE(FileAttributes(dir.filePath(u".~lock.plain.doc#"_s)), AttrHidden | AttrArchive);
    QCOMPARE(FileAttributes(dir.filePath(u"sub"_s)), AttrDirectory);
    QCOMPARE(FileAttributes(dir.filePath(u".sub/"_s)), AttrDirectory | AttrHidden);
    QCOMPARE(FileAttributes(dir.filePath(u"alias.doc"_s)), AttrAlias | AttrArchive);
    QCOMPARE(FileAttributes(dir.filePath(u"missing"_s)), -1);
}

void FolderWalkTest::addFolderFilesSkips()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"sub"_s));
    for (const char *name : {"keep.doc", "~$owner.doc", "~temp.doc", ".~lock.keep.doc#", "sub/inner.doc",
                             "sub/~inner.doc"})
        makeFile(dir.filePath(QString::fromLatin1(name)));

    QStringList folders{dir.path() + u'/'};
    GetSubDirectories2016(folders, true);
    DocumentListModel list;
    AddFolderFiles(list, folders, u"*.*"_s);
    QCOMPARE(entries(list), (QStringList{dir.path() + u"/keep.doc"_s, dir.path() + u"/sub/inner.doc"_s}));

    // The same tree twice lists every file twice: no check against existing entries.
    AddFolderFiles(list, folders, u"*.*"_s);
    QCOMPARE(list.count(), 4);
}

void FolderWalkTest::addFolderFilesNormalisesDoubledSeparator()
{
    // A start folder given with its separator gets another one appended, like a root folder does.
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"sub"_s));
    makeFile(dir.filePath(u"a.doc"_s));
    makeFile(dir.filePath(u"sub/b.doc"_s));

    QStringList folders{dir.path() + u"//"_s};
    GetSubDirectories2016(folders, true);
    DocumentListModel list;
    AddFolderFiles(list, folders, u"*.doc"_s);
    QCOMPARE(entries(list), (QStringList{dir.path() + u"/a.doc"_s, dir.path() + u"/sub/b.doc"_s}));
}

void FolderWalkTest::hiddenReadOnlyFileIsAdded()
{
    if (runningAsRoot())
        QSKIP("Running as root: every file is writable, so a hidden read-only file (35) cannot be made");
    QTemporaryDir dir;
    makeFile(dir.filePath(u".readonly.doc"_s), QFile::ReadOwner);
    QCOMPARE(FileAttributes(dir.filePath(u".readonly.doc"_s)), AttrHidden | AttrArchive | AttrReadOnly);
    DocumentListModel list;
    AddFolderFiles(list, {dir.path() + u'/'}, u"*.doc"_s);
    QCOMPARE(entries(list), QStringList{dir.path() + u"/.readonly.doc"_s});
}

void FolderWalkTest::oddCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("odd");
    QTest::newRow("plain") << u"Report 2021"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("accented") << u"résumé"_s << false;
    QTest::newRow("outside Latin-1") << u"日本語"_s << false;
    QTest::newRow("U+001F") << u"a\u001Fb"_s << true;
    QTest::newRow("DEL") << u"a\u007F"_s << true;
    QTest::newRow("U+009F") << u"\u009Fb"_s << true;
    QTest::newRow("U+00A0 is fine") << u"a\u00A0b"_s << false;
    QTest::newRow("question mark") << u"why?"_s << true;
    QTest::newRow("replacement character") << u"bad\uFFFD"_s << true;
}

void FolderWalkTest::oddCharacters()
{
    QFETCH(QString, name);
    QTEST(HasOddCharacters(name), "odd");
}

QTEST_MAIN(FolderWalkTest)
#include "tst_folderwalk.moc"
