// SPDX-License-Identifier: GPL-3.0-or-later
#include "doclist/DocumentAdders.h"
#include "doclist/DocumentListModel.h"
#include "doclist/FolderWalk.h"
#include "core/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Creates a file holding one byte. Permissions are set only when some are given, so the default
// keeps the mode the system chose. A failed QVERIFY here returns only from this helper, and the
// calling test goes on.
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
    // mkpath also creates missing parents, so one call makes both a and a/x.
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// Collects the list's entry texts; entries are numbered from 1 to count().
QStringList entries(const doclist::DocumentListModel &list)
{
    QStringList texts;
    for (int i = 1; i <= list.count(); ++i)
        texts.append(list.entryText(i));
    return texts;
}

// The effective user id is 0 for root, whom folder and file permissions do not stop; tests that
// need a denial skip then.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

void makeLink(const QString &target, const QString &link)
{
    // The target is stored as written, so a relative target such as .. is resolved from the link's
    // own folder.
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0,
             qPrintable(link));
}

// Sorted, so that trees can be compared whatever order the system lists them in.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Watches paths for being opened, by anyone, through inotify.
class OpenWatch
{
public:
    // Non-blocking, so opens() returns once the queue is empty instead of waiting. m_fd stays
    // negative if inotify cannot be set up, and then every watch fails.
    OpenWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that only one object owns, and closes, the descriptor.
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool watch(const QString &path)
    {
        // Returns false if the descriptor is invalid or the watch cannot be added. IN_OPEN reports
        // each open of the watched file itself, whichever path or link led to it.
        return m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    // The number of opens seen since the last call.
    int opens()
    {
        // Aligned for inotify_event, so the records cast below are read at proper alignment.
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        for (;;) {
            // Reads until read reports nothing left (with IN_NONBLOCK, -1 and EAGAIN), so each
            // call drains the queue and the next one counts only later opens.
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return count;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                // Each record is the fixed header followed by len bytes of name. For a watched
                // file len is 0, so records follow each other at sizeof(inotify_event).
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

private:
    // inotify descriptor, or negative when init failed; closed by the destructor.
    int m_fd;
};

// Creates folders named segment inside each other below root, one step at a time through folder
// handles, so the chain may run deeper than the system accepts in one path, and puts a file
// "d.doc" in each. Returns the folders' paths (each with its separator).
QStringList makeDeepChain(const QString &root, const QByteArray &segment, qsizetype bytes)
{
    QStringList chain;
    QString path = root;
    // Every later call names one segment relative to an open folder handle, so no call passes the
    // whole long path.
    int parent = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Stops once the path built so far reaches bytes, or when a step fails.
    while (parent >= 0 && doclist::EncodedPathLength(path) < bytes) {
        if (::mkdirat(parent, segment.constData(), 0755) != 0)
            break;
        const int child = ::openat(parent, segment.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(parent);
        parent = child;
        // A failure to create d.doc is ignored; the folder still joins the chain.
        const int file = ::openat(parent, "d.doc", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0)
            ::close(file);
        path += u'/' + QString::fromLatin1(segment);
        // Entries keep a trailing separator, the form the walk gives its folders, so the two can
        // be compared directly.
        chain.append(path + u'/');
    }
    if (parent >= 0)
        ::close(parent);
    return chain;
}

} // namespace

// Each test builds a tree in a QTemporaryDir and seeds a list with the start folder and its
// separator. GetSubDirectories2016 appends the folders it finds to that same list, and the test
// checks the folders or the documents collected from them.
class FolderWalkTest : public QObject
{
    Q_OBJECT

private slots:
    void breadthFirstOrder();
    void folderWithoutSubFolders();
    void skippedFolderNames_data();
    void skippedFolderNames();
    void hiddenFolderIsWalked();
    void deepPathsUpToTheSystemLimit();
    void linkLoopsEnd_data();
    void linkLoopsEnd();
    void linkedDocumentFolderListedOnce();
    void deniedFolderIsDropped();
    void filesByPattern_data();
    void filesByPattern();
    void specialFilesAreNeverOpened();
    void missingOrEmptyFolderHasNoFiles();
    void attributes();
    void addFolderFilesSkips();
    void addFolderFilesNormalisesDoubledSeparator();
    void hiddenReadOnlyFileIsAdded();
    void oddCharacters_data();
    void oddCharacters();
    void oddNameReasons_data();
    void oddNameReasons();
};

void FolderWalkTest::breadthFirstOrder()
{
    QTemporaryDir dir;
    const QString r = dir.path() + u'/';
    for (const char *sub : {"a/x", "a/y", "b/z"})
        makeFolder(r + QString::fromLatin1(sub));

    QStringList folders{r};
    doclist::GetSubDirectories2016(folders, true);

    // Level by level; within a level the system's order of the parents, then of their children.
    QCOMPARE(folders.size(), 6);
    QCOMPARE(folders.at(0), r);
    // Which of a and b the system lists first is not fixed, so level one is compared as a set.
    QCOMPARE(toSet(folders.mid(1, 2)), (QSet<QString>{r + u"a/"_s, r + u"b/"_s}));
    const QStringList level2 = folders.mid(3);
    QCOMPARE(toSet(level2), (QSet<QString>{r + u"a/x/"_s, r + u"a/y/"_s, r + u"b/z/"_s}));
    const bool aFirst = folders.at(1) == r + u"a/"_s;
    // Children follow their parent's order. If a came first, a/x and a/y fill indices 0 and 1 of
    // level two and b/z is at 2; otherwise b/z is at 0.
    QCOMPARE(level2.at(aFirst ? 2 : 0), r + u"b/z/"_s);
}

void FolderWalkTest::folderWithoutSubFolders()
{
    QTemporaryDir dir;
    makeFile(dir.filePath(u"only.doc"_s));
    QStringList folders{dir.path() + u'/'};
    const QStringList before = folders;
    doclist::GetSubDirectories2016(folders, true);
    // With only a file inside, the walk appends nothing.
    QCOMPARE(folders, before);
}

void FolderWalkTest::skippedFolderNames_data()
{
    // Each row names a folder the walk must leave out, together with everything below it.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("control character") << QByteArray("tab\there");
    QTest::newRow("C1 control (U+0085)") << QByteArray("next\xc2\x85line");
    QTest::newRow("question mark") << QByteArray("what?");
    // A lone byte that does not form valid UTF-8.
    QTest::newRow("undecodable bytes") << QByteArray("latin\xe9");
}

void FolderWalkTest::skippedFolderNames()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    // Built as bytes so the name reaches mkdir unchanged, without a round trip through QString.
    const QByteArray odd = QFile::encodeName(dir.path()) + '/' + name;
    QVERIFY(::mkdir(odd.constData(), 0755) == 0);
    // A folder below the odd one shows that the walk does not descend into it either.
    QVERIFY(::mkdir((odd + "/below").constData(), 0755) == 0);
    makeFolder(dir.filePath(u"plain"_s));

    QStringList folders{dir.path() + u'/'};
    doclist::GetSubDirectories2016(folders, true);
    // Names the locale cannot decode cannot be removed through QDir: clean up by bytes.
    ::rmdir((odd + "/below").constData());
    ::rmdir(odd.constData());
    // The folders were removed above, before this comparison, because a failed QCOMPARE returns
    // from the test at once and would leave them behind.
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
    doclist::GetSubDirectories2016(folders, true);
    // The walk goes level by level, so the deeper folder comes last.
    QCOMPARE(folders.last(), dir.path() + u"/.hidden/deeper/"_s);

    doclist::DocumentListModel list;
    // The walked folders and a pattern go to AddFolderFiles, which must add the hidden folder's
    // document.
    doclist::AddFolderFiles(list, folders, u"*.doc"_s);
    QCOMPARE(entries(list), QStringList{dir.path() + u"/.hidden/deeper/a.doc"_s});
}

void FolderWalkTest::deepPathsUpToTheSystemLimit()
{
    // Folders of 100 characters, one inside the other, well past what the system accepts in a path.
    QTemporaryDir dir;
    // The chain grows 100-character folders until its path reaches WalkPathLimit plus 300 bytes.
    const QStringList chain = makeDeepChain(dir.path(), QByteArray(100, 'n'), doclist::WalkPathLimit + 300);
    QVERIFY(!chain.isEmpty());
    // The chain must really pass the limit, or the test would not exercise the cut-off.
    QVERIFY(doclist::EncodedPathLength(chain.last()) > doclist::WalkPathLimit);

    QStringList folders{dir.path() + u'/'};
    doclist::GetSubDirectories2016(folders, true);
    const QStringList documents = doclist::CollectFolderFiles(folders, u"*.doc"_s);
    // GNU rm removes a tree deeper than one path can name; QDir cannot.
    QCOMPARE(QProcess::execute(u"rm"_s, {u"-rf"_s, dir.path()}), 0);

    // Every folder and document the system can still name is found, hundreds of characters deep.
    QStringList reachable;
    QStringList reachableDocuments;
    for (const QString &folder : chain) {
        // A folder counts as reachable only if its path is strictly shorter than WalkPathLimit.
        // Its document is measured with d.doc included, so the deepest reachable folder may hold a
        // document that is not reachable.
        if (doclist::EncodedPathLength(folder) < doclist::WalkPathLimit)
            reachable.append(folder);
        if (doclist::EncodedPathLength(folder + u"d.doc"_s) < doclist::WalkPathLimit)
            reachableDocuments.append(folder + u"d.doc"_s);
    }
    // At least one folder of the chain must lie beyond the limit.
    QVERIFY(reachable.size() < chain.size());
    QVERIFY(doclist::EncodedPathLength(reachableDocuments.last()) > 3000);
    // mid(1) drops the start folder, which the walk keeps at the front.
    QCOMPARE(folders.mid(1), reachable);
    QCOMPARE(documents, reachableDocuments);
}

void FolderWalkTest::linkLoopsEnd_data()
{
    // Links inside the tree R, which holds top.doc, a/x.doc and b/y.doc.
    QTest::addColumn<QStringList>("links"); // pairs: link (relative to R), target as written
    QTest::newRow("a/up -> ..") << QStringList{u"a/up"_s, u".."_s};
    QTest::newRow("a/up -> .. and b/up -> ..") << QStringList{u"a/up"_s, u".."_s, u"b/up"_s, u".."_s};
    QTest::newRow("a/self -> .") << QStringList{u"a/self"_s, u"."_s};
    // <R> stands for R's absolute path, substituted when the link is made.
    QTest::newRow("a/root -> R, absolute") << QStringList{u"a/root"_s, u"<R>"_s};
    // Two links pointing at each other's folders.
    QTest::newRow("a/to-b -> ../b, b/to-a -> ../a") << QStringList{u"a/to-b"_s, u"../b"_s, u"b/to-a"_s, u"../a"_s};
}

void FolderWalkTest::linkLoopsEnd()
{
    QFETCH(QStringList, links);
    QTemporaryDir dir;
    const QString r = dir.path() + u"/R"_s;
    for (const char *name : {"top.doc", "a/x.doc", "b/y.doc"}) {
        // QFileInfo::path() gives the file's folder: R for top.doc, R/a for a/x.doc.
        makeFolder(QFileInfo(r + u'/' + QString::fromLatin1(name)).path());
        makeFile(r + u'/' + QString::fromLatin1(name));
    }
    // Pairs are read two at a time; i + 1 < size ignores an odd last element.
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
        makeLink(QString(links.at(i + 1)).replace(u"<R>"_s, r), r + u'/' + links.at(i));
    const QStringList realDocuments{r + u"/top.doc"_s, r + u"/a/x.doc"_s, r + u"/b/y.doc"_s};

    QStringList folders{r + u'/'};
    doclist::GetSubDirectories2016(folders, true);
    // Each link here leads back into the tree, so whatever the row, only R, R/a and R/b are
    // walked. Both sides are sorted because listing order is not fixed.
    QCOMPARE(sorted(folders), sorted({r + u'/', r + u"/a/"_s, r + u"/b/"_s}));
    QCOMPARE(sorted(doclist::CollectFolderFiles(folders, u"*.doc"_s)), sorted(realDocuments));

    // A dropped folder goes through the same walk.
    doclist::DocumentListModel list;
    // The folder is given without its separator.
    doclist::AddDroppedPaths(list, {r});
    QCOMPARE(sorted(entries(list)), sorted(realDocuments));
}

void FolderWalkTest::linkedDocumentFolderListedOnce()
{
    // Users link their document folders: a link to a folder outside the tree is followed, a second
    // path to a folder inside it lists that folder's documents only once.
    QTemporaryDir dir;
    const QString r = dir.path() + u"/R"_s;
    const QString outside = dir.path() + u"/elsewhere/reports"_s;
    makeFolder(r + u"/real"_s);
    makeFolder(outside);
    makeFile(r + u"/real/inside.doc"_s);
    makeFile(outside + u"/outside.doc"_s);
    makeLink(r + u"/real"_s, r + u"/alias"_s);
    makeLink(outside, r + u"/reports"_s);

    QStringList folders{r + u'/'};
    doclist::GetSubDirectories2016(folders, true);
    const QStringList documents = doclist::CollectFolderFiles(folders, u"*.doc"_s);

    // Two documents are expected: outside.doc through the reports link, and inside.doc once,
    // through whichever of real and alias the walk kept. Which path is kept depends on listing
    // order, so either is accepted.
    QCOMPARE(documents.size(), 2);
    QVERIFY(documents.contains(r + u"/reports/outside.doc"_s));
    const bool viaAlias = documents.contains(r + u"/alias/inside.doc"_s);
    QVERIFY(viaAlias || documents.contains(r + u"/real/inside.doc"_s));
    QCOMPARE(folders.size(), 3); // R, reports and one of real and alias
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
    // An empty permission set takes every right, the owner's included.
    QVERIFY(QFile::setPermissions(dir.filePath(u"closed"_s), {}));

    QStringList folders{dir.path() + u'/'};
    doclist::GetSubDirectories2016(folders, true);
    // Rights are restored before comparing, so a failed comparison still leaves a tree
    // QTemporaryDir can delete.
    QFile::setPermissions(dir.filePath(u"closed"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // closed and closed/inner are absent, and even the pattern *.* does not bring back secret.doc.
    QCOMPARE(toSet(folders),
             (QSet<QString>{dir.path() + u'/', dir.path() + u"/open/"_s, dir.path() + u"/open/inner/"_s}));
    doclist::DocumentListModel list;
    doclist::AddFolderFiles(list, folders, u"*.*"_s);
    QCOMPARE(entries(list), QStringList{dir.path() + u"/open/inner/a.doc"_s});
}

void FolderWalkTest::filesByPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    // By name, letter case aside.
    const QStringList all{u".hidden.doc"_s, u"a.doc"_s, u"B.DOC"_s, u"c.docx"_s, u"d.txt"_s, u"noext"_s};
    QTest::newRow("*.doc, any letter case, hidden included")
        << u"*.doc"_s << QStringList{u".hidden.doc"_s, u"a.doc"_s, u"B.DOC"_s};
    // *.* matches noext too, though it has no dot.
    QTest::newRow("*.* is every file") << u"*.*"_s << all;
    QTest::newRow("* is every file") << u"*"_s << all;
    // c.docx matches because the trailing * takes the x.
    QTest::newRow("*.do*") << u"*.do*"_s << QStringList{u".hidden.doc"_s, u"a.doc"_s, u"B.DOC"_s, u"c.docx"_s};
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
    // A folder whose name matches *.doc, to show that only files come back.
    makeFolder(dir.filePath(u"folder.doc"_s)); // folders are never returned

    QCOMPARE(doclist::GetFilesInFolder(dir.path(), pattern), expected);
    // The folder is accepted with or without a trailing separator, with the same result.
    QCOMPARE(doclist::GetFilesInFolder(dir.path() + u'/', pattern), expected);
}

void FolderWalkTest::specialFilesAreNeverOpened()
{
    QTemporaryDir dir;
    makeFile(dir.filePath(u"real.doc"_s));
    QVERIFY(QFile::link(dir.filePath(u"real.doc"_s), dir.filePath(u"link.doc"_s)));
    QVERIFY(QFile::link(dir.filePath(u"missing.doc"_s), dir.filePath(u"dangling.doc"_s)));
    const QString pipe = dir.filePath(u"pipe.doc"_s);
    // Opening a FIFO for reading blocks until a writer appears, so an open here would both stall
    // the walk and show in the watch.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    // A device node of its own where the system allows making one (the null device), else a link
    // to the system's: either way the walk meets a device node.
    QString device = dir.filePath(u"device.doc"_s);
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        // mknod fails with EPERM without the privilege to make device nodes; any other error fails
        // the test.
        QVERIFY(errno == EPERM);
        QVERIFY(QFile::link(u"/dev/null"_s, device));
        // device now names the system node, so the watch below is set on the node the link
        // reaches.
        device = u"/dev/null"_s;
    }
    makeFolder(dir.filePath(u"sub"_s));
    // Links in a subfolder reach both nodes again, this time through the folder walk.
    QVERIFY(QFile::link(device, dir.filePath(u"sub/device-link.doc"_s)));
    QVERIFY(QFile::link(pipe, dir.filePath(u"sub/pipe-link.doc"_s)));

    OpenWatch watch;
    QVERIFY(watch.watch(pipe));
    QVERIFY(watch.watch(device));
    // The watch itself works: an open of the node is seen.
    QFile probe(device);
    QVERIFY(probe.open(QIODevice::ReadOnly));
    probe.close();
    // opens() also empties the queue, so the count at the end starts from zero.
    QCOMPARE(watch.opens(), 1);

    // Only the regular file and the link to it are listed; the dangling link, the FIFO and the
    // device are left out.
    QCOMPARE(toSet(doclist::GetFilesInFolder(dir.path(), u"*.doc"_s)), (QSet<QString>{u"real.doc"_s, u"link.doc"_s}));
    QStringList folders{dir.path() + u'/'};
    doclist::GetSubDirectories2016(folders, true);
    QCOMPARE(toSet(doclist::CollectFolderFiles(folders, u"*.*"_s)),
             (QSet<QString>{dir.filePath(u"real.doc"_s), dir.filePath(u"link.doc"_s)}));
    QVERIFY(!doclist::FileIsAccessible(pipe));
    QVERIFY(!doclist::FileIsAccessible(device));
    // A folder is not accessible as a file either.
    QVERIFY(!doclist::FileIsAccessible(dir.path()));
    // None of the calls above opened either node.
    QCOMPARE(watch.opens(), 0);
}

void FolderWalkTest::missingOrEmptyFolderHasNoFiles()
{
    QTemporaryDir dir;
    // Both an empty and a missing folder give an empty list.
    QVERIFY(doclist::GetFilesInFolder(dir.path(), u"*.*"_s).isEmpty());
    QVERIFY(doclist::GetFilesInFolder(dir.filePath(u"missing"_s), u"*.*"_s).isEmpty());
}

void FolderWalkTest::attributes()
{
    QTemporaryDir dir;
    makeFile(dir.filePath(u"plain.doc"_s));
    // A name starting with a dot is hidden.
    makeFile(dir.filePath(u".~lock.plain.doc#"_s));
    makeFolder(dir.filePath(u"sub"_s));
    makeFolder(dir.filePath(u".sub"_s));
    QVERIFY(QFile::link(dir.filePath(u"plain.doc"_s), dir.filePath(u"alias.doc"_s)));

    // A plain file carries AttrArchive alone.
    QCOMPARE(doclist::FileAttributes(dir.filePath(u"plain.doc"_s)), doclist::AttrArchive);
    QCOMPARE(doclist::FileAttributes(dir.filePath(u".~lock.plain.doc#"_s)), doclist::AttrHidden | doclist::AttrArchive);
    QCOMPARE(doclist::FileAttributes(dir.filePath(u"sub"_s)), doclist::AttrDirectory);
    // A trailing separator on the path is accepted.
    QCOMPARE(doclist::FileAttributes(dir.filePath(u".sub/"_s)), doclist::AttrDirectory | doclist::AttrHidden);
    // A link carries AttrAlias besides AttrArchive.
    QCOMPARE(doclist::FileAttributes(dir.filePath(u"alias.doc"_s)), doclist::AttrAlias | doclist::AttrArchive);
    // -1 for a path that does not exist.
    QCOMPARE(doclist::FileAttributes(dir.filePath(u"missing"_s)), -1);
}

void FolderWalkTest::addFolderFilesSkips()
{
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"sub"_s));
    // Names starting with ~ (here ~$owner and ~temp) and lock files starting with .~lock are
    // skipped, in subfolders as in the start folder.
    for (const char *name : {"keep.doc", "~$owner.doc", "~temp.doc", ".~lock.keep.doc#", "sub/inner.doc",
                             "sub/~inner.doc"})
        makeFile(dir.filePath(QString::fromLatin1(name)));

    QStringList folders{dir.path() + u'/'};
    doclist::GetSubDirectories2016(folders, true);
    doclist::DocumentListModel list;
    doclist::AddFolderFiles(list, folders, u"*.*"_s);
    QCOMPARE(entries(list), (QStringList{dir.path() + u"/keep.doc"_s, dir.path() + u"/sub/inner.doc"_s}));

    // The same tree twice lists every file twice: no check against existing entries.
    doclist::AddFolderFiles(list, folders, u"*.*"_s);
    // Two files per pass, so 4.
    QCOMPARE(list.count(), 4);
}

void FolderWalkTest::addFolderFilesNormalisesDoubledSeparator()
{
    // A start folder given with its separator gets another one appended, like a root folder does.
    QTemporaryDir dir;
    makeFolder(dir.filePath(u"sub"_s));
    makeFile(dir.filePath(u"a.doc"_s));
    makeFile(dir.filePath(u"sub/b.doc"_s));

    // A start folder with a doubled separator; the entries must still show a single one.
    QStringList folders{dir.path() + u"//"_s};
    doclist::GetSubDirectories2016(folders, true);
    doclist::DocumentListModel list;
    doclist::AddFolderFiles(list, folders, u"*.doc"_s);
    QCOMPARE(entries(list), (QStringList{dir.path() + u"/a.doc"_s, dir.path() + u"/sub/b.doc"_s}));
}

void FolderWalkTest::hiddenReadOnlyFileIsAdded()
{
    if (runningAsRoot())
        QSKIP("Running as root: every file is writable, so a hidden read-only file (35) cannot be made");
    QTemporaryDir dir;
    // Only the owner's read right, so the file is read-only; the leading dot makes it hidden.
    makeFile(dir.filePath(u".readonly.doc"_s), QFile::ReadOwner);
    QCOMPARE(doclist::FileAttributes(dir.filePath(u".readonly.doc"_s)), doclist::AttrHidden | doclist::AttrArchive | doclist::AttrReadOnly);
    doclist::DocumentListModel list;
    // The folder list is built by hand, without a walk.
    doclist::AddFolderFiles(list, {dir.path() + u'/'}, u"*.doc"_s);
    QCOMPARE(entries(list), QStringList{dir.path() + u"/.readonly.doc"_s});
}

void FolderWalkTest::oddCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("odd");
    QTest::newRow("plain") << u"Report 2021"_s << false;
    // An empty name has nothing odd in it.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("accented") << u"résumé"_s << false;
    QTest::newRow("outside Latin-1") << u"日本語"_s << false;
    // Control characters count as odd: C0 such as U+001F, DEL, and C1 such as U+009F.
    QTest::newRow("U+001F") << u"a\u001Fb"_s << true;
    QTest::newRow("DEL") << u"a\u007F"_s << true;
    QTest::newRow("U+009F") << u"\u009Fb"_s << true;
    // U+00A0, just past the C1 range, is not odd.
    QTest::newRow("U+00A0 is fine") << u"a\u00A0b"_s << false;
    QTest::newRow("question mark") << u"why?"_s << true;
    // U+FFFD, the replacement character, counts as odd.
    QTest::newRow("replacement character") << u"bad\uFFFD"_s << true;
}

void FolderWalkTest::oddCharacters()
{
    QFETCH(QString, name);
    QTEST(doclist::HasOddCharacters(name), "odd");
}

void FolderWalkTest::oddNameReasons_data()
{
    // Each row gives a raw name and the reason text expected for it; a null string means the name
    // is acceptable.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("reason");
    QTest::newRow("plain") << QByteArray("Report 2021") << QString();
    QTest::newRow("accented, UTF-8") << QByteArray("r\xC3\xA9sum\xC3\xA9") << QString();
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xE9") << u"its name holds bytes that are not valid UTF-8"_s;
    // A multi-byte sequence cut short is invalid UTF-8 too.
    QTest::newRow("cut sequence") << QByteArray("a\xC3") << u"its name holds bytes that are not valid UTF-8"_s;
    QTest::newRow("question mark") << QByteArray("why?") << u"its name holds a \"?\""_s;
    QTest::newRow("line break") << QByteArray("two\nlines")
                                << u"its name holds a control character (such as a line break) or U+FFFD"_s;
}

void FolderWalkTest::oddNameReasons()
{
    QFETCH(QByteArray, raw);
    QTEST(doclist::OddNameReason(raw), "reason");
}

QTEST_MAIN(FolderWalkTest)
#include "tst_folderwalk.moc"
