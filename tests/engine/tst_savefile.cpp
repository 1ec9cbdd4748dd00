// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a file atomically: a full disk, the owner, group, mode and extended attributes of the file
// replaced, a document whose owner cannot be kept, a symbolic link named as the target; and saves to
// a name in an opened folder: links there refused, existing files kept unless allowed, the file read
// checked again after every write, the new file private from its creation, and the leftover of a
// killed save removed by the next one.
// The full disk is a small tmpfs and the owners are other users', so most of this needs the
// superuser; each test says so when it is skipped.

#include "engine/DocumentFile.h"

#include "core/ErrorReport.h"
#include "core/SaveLeftovers.h"
#include "core/SaveTarget.h"
#include "support/SmallFilesystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace orv::engine;
using orv::core::SaveTarget;

// Registers Durability with Qt's meta-type system so a QTest data column can hold it and QFETCH
// can read it back in fullDiskLeavesTarget.
Q_DECLARE_METATYPE(orv::engine::Durability)

namespace {

// Fills size bytes from a generator with a fixed seed, so every call yields the same sequence. A
// shorter call gives a prefix of a longer one's bytes. Each char keeps only the low eight bits of
// the 32-bit value generate() returns.
QByteArray randomBytes(qsizetype size)
{
    // Qt::Uninitialized skips the zero fill, because the loop below overwrites every byte anyway.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(17);
    for (char &c : bytes)
        c = char(generator.generate());
    return bytes;
}

// Returns a marker rather than an empty array when the file cannot be opened. A missing file then
// never compares equal to expected contents, and the marker shows in the failure message.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Truncates any earlier contents. The call counts as a success only when open succeeds and the
// whole buffer is written, so a short write reads as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Uses lstat, so a symbolic link reports its own owner and mode, not those of the file it points
// to. The struct is zero-initialised before the call.
struct stat statOf(const QString &path)
{
    struct stat result{};
    ::lstat(QFile::encodeName(path).constData(), &result);
    return result;
}

} // namespace

// All slots share one temporary folder for the whole run. Each test therefore uses its own file
// names, or removes its target first. leftovers() scans the whole folder, so a temporary left by
// one test would show up in every later one.
class SaveFileTest : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskLeavesTarget_data();
    void fullDiskLeavesTarget();
    void keepsOwnerModeAndAttributes_data();
    void keepsOwnerModeAndAttributes();
    void newFileGetsUsualPermissions();
    void ownerThatCannotBeKeptIsNotReplaced();
    void linkStaysLink();
    void linkInOpenedFolderIsRefused_data();
    void linkInOpenedFolderIsRefused();
    void existingFileIsKeptUnlessAllowed();
    void changedTargetIsCaughtAfterTheLastWrite_data();
    void changedTargetIsCaughtAfterTheLastWrite();
    void newFileIsPrivateFromItsCreation_data();
    void newFileIsPrivateFromItsCreation();
    void killedSaveLeavesAPrivateLeftoverTheNextSaveRemoves();

private:
    // Created with the test object and removed when it goes. Every file, link and subfolder of
    // every slot lives under it.
    QTemporaryDir m_temp;
    QString path(const QString &name) const { return m_temp.filePath(name); }
    // A target name in the opened test folder.
    SaveTarget inFolder(const QString &name) const
    {
        // Pairs an opened handle on the test folder with the bare name inside it and the full
        // path. The expected failure texts below are built from that full path, via
        // SaveTarget::linkText and existsText.
        return SaveTarget(std::make_shared<const orv::core::OpenFolder>(m_temp.path()), name, path(name));
    }
    // The new files of saves standing in the test folder.
    QStringList leftovers() const
    {
        QStringList names;
        // QDir::Hidden is needed because the save's temporary names start with a dot, for example
        // ".mode.docx.orvanite-…". Only names that SaveLeftovers recognises as temporary names are
        // kept.
        for (const QString &name : QDir(m_temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (orv::core::SaveLeftovers::isTemporaryName(QFile::encodeName(name)))
                names << name;
        return names;
    }
};

// Each durability is run twice: once with all bytes handed over in a single call, and once through
// a producer that writes in pieces.
void SaveFileTest::fullDiskLeavesTarget_data()
{
    QTest::addColumn<Durability>("durability");
    QTest::addColumn<bool>("streamed");
    QTest::newRow("final save, one write") << Durability::Durable << false;
    QTest::newRow("final save, streamed") << Durability::Durable << true;
    QTest::newRow("working copy, one write") << Durability::AtomicOnly << false;
    QTest::newRow("working copy, streamed") << Durability::AtomicOnly << true;
}

// Fills a 256 KiB filesystem with a 1 MiB save. It checks that the error names the target, that
// the old contents and the folder listing are as before, and that a later save that fits succeeds.
void SaveFileTest::fullDiskLeavesTarget()
{
    QFETCH(Durability, durability);
    QFETCH(bool, streamed);
    const QString folder = path(QStringLiteral("small-disk"));
    QVERIFY(QDir().mkpath(folder));
    // The small filesystem is mounted on a subfolder of the shared temporary folder, so the full
    // disk touches no other test's files.
    const orv::test::SmallFilesystem disk(folder, 256 * 1024);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs needs the superuser (or CAP_SYS_ADMIN)");
    const QString target = folder + QStringLiteral("/report.docx");
    // The document to be protected: a later failed save must leave exactly these bytes in place.
    QVERIFY(writeFile(target, "the document as it was"));

    const QByteArray bytes = randomBytes(1024 * 1024); // four times the room there is
    try {
        // Whether the lack of room surfaces through a short device.write or later in the save, the
        // test expects the save's own message below, not the producer's "cannot write the new
        // package".
        if (streamed) {
            // As a package is written: in pieces, each write's result checked by the producer.
            writeFileAtomically(
                target,
                [&bytes](QIODevice &device) {
                    // 1 MiB is 256 pieces of 4096 bytes with no short tail, so a return below 4096
                    // can only mean the write fell short.
                    for (qsizetype at = 0; at < bytes.size(); at += 4096) {
                        if (device.write(bytes.mid(at, 4096)) != 4096)
                            throw orv::core::Failure(QStringLiteral("cannot write the new package"));
                    }
                },
                durability);
        } else {
            writeFileAtomically(target, bytes, durability);
        }
        // Reached only if writeFileAtomically returned normally, which would mean 1 MiB was
        // accepted into 256 KiB.
        QFAIL("the save did not fail");
    } catch (const orv::core::Failure &failure) {
        // The message is the target path followed by the save's wording and the system error text
        // for ENOSPC.
        QCOMPARE(failure.description(), target + QStringLiteral(": cannot save: no space left on device"));
    }
    // The failed save must not have touched the target, whether it failed in one write or
    // mid-stream.
    QCOMPARE(contentsOf(target), QByteArray("the document as it was"));
    // No temporary file left.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.docx")});

    // With room again, the same save goes through.
    const QByteArray fits = randomBytes(64 * 1024);
    // 64 KiB fits only if the failed save's partial temporary was removed. Otherwise that file
    // would still be taking up the room.
    writeFileAtomically(target, fits, durability);
    QCOMPARE(contentsOf(target), fits);
}

// Three owner and mode combinations. Two hand the file to ids other than the runner's and need the
// superuser. The third uses the runner's own ids, so it runs for any user.
void SaveFileTest::keepsOwnerModeAndAttributes_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");
    QTest::newRow("another user's read-only file") << 12345u << 12346u << 0444u;
    QTest::newRow("setgid, group-writable") << 12345u << 12346u << 02664u;
    // geteuid and getegid make this row's chown a no-op for its own user, so it is never skipped.
    QTest::newRow("own private file") << uint(::geteuid()) << uint(::getegid()) << 0600u;
}

void SaveFileTest::keepsOwnerModeAndAttributes()
{
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    // Without the superuser, only the row whose uid is the runner's own can be set up; chown to
    // another user would fail.
    if (::geteuid() != 0 && uid != ::geteuid())
        QSKIP("giving a file to another user needs the superuser");
    // The data tag goes into the file name so the rows never reuse each other's file in the shared
    // folder.
    const QString target = path(QStringLiteral("owned-%1.docx").arg(QString::fromUtf8(QTest::currentDataTag())));
    QVERIFY(writeFile(target, "before"));
    const QByteArray encoded = QFile::encodeName(target);
    // Owner and group are set before the mode: a chown may clear set-id bits, and the 02664 row
    // needs its setgid bit to be in place when the save runs.
    QCOMPARE(::chown(encoded.constData(), uid, gid), 0);
    QCOMPARE(::chmod(encoded.constData(), mode), 0);
    // An attribute in the "user." namespace. Some filesystems refuse these, so the result is kept
    // and the attribute is only checked when setting it succeeded.
    static const char attribute[] = "user.orvanite.origin";
    const bool attributes = ::setxattr(encoded.constData(), attribute, "mail", 4, 0) == 0;

    // Saved with the default durability, straight to the path with no opened folder.
    writeFileAtomically(target, QByteArray("after"));

    QCOMPARE(contentsOf(target), QByteArray("after"));
    const struct stat now = statOf(target);
    QCOMPARE(uint(now.st_uid), uid);
    QCOMPARE(uint(now.st_gid), gid);
    // Masking with 07777 keeps the setuid, setgid and sticky bits along with the permissions, so
    // the 02664 row checks that setgid survived the replacement.
    QCOMPARE(uint(now.st_mode & 07777), mode);
    if (attributes) {
        // The buffer is zeroed and larger than the four-byte value, so QByteArray(value) finds a
        // terminating NUL right after it.
        char value[16] = {};
        QCOMPARE(::getxattr(encoded.constData(), attribute, value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("mail"));
    }
}

void SaveFileTest::newFileGetsUsualPermissions()
{
    // umask 022 makes a freshly created file 0666 & ~022 = 0644. That is the mode expected below,
    // not the 0600 the temporary has while it is written.
    const mode_t mask = ::umask(022);
    const QString target = path(QStringLiteral("new.docx"));
    writeFileAtomically(target, QByteArray("new"));
    ::umask(mask);
    QCOMPARE(uint(statOf(target).st_mode & 07777), 0644u);
    QCOMPARE(uint(statOf(target).st_uid), uint(::geteuid()));
}

// A user who may write both the folder and the file, but cannot give a new file the old owner,
// must get a refusal. The other user's document must stay as it was.
void SaveFileTest::ownerThatCannotBeKeptIsNotReplaced()
{
    if (::geteuid() != 0)
        QSKIP("a file of another user in a folder this user may write needs the superuser to set up");
    // A folder anyone may write to, holding a file of user 12345; nobody (65534) saves over it.
    const QString folder = path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    // The test folder is made traversable, so the unprivileged child can reach the shared folder.
    // QTemporaryDir creates its folder with mode 0700.
    QCOMPARE(::chmod(QFile::encodeName(m_temp.path()).constData(), 0711), 0);
    // With the folder open to all, the child can create its temporary there. The only thing that
    // should stop the save is the owner that cannot be carried over.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString target = folder + QStringLiteral("/theirs.docx");
    QVERIFY(writeFile(target, "their document"));
    QCOMPARE(::chown(QFile::encodeName(target).constData(), 12345, 12345), 0);
    // 0666 lets anyone write the file in place, so the refusal has to come from the ownership
    // rule, not from permissions.
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0666), 0);

    // Only the forked child drops to the unprivileged ids; the test process stays the superuser
    // for the checks and cleanup afterwards.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Status 3 stays if either id change fails.
        int status = 3;
        // setgid comes first, because once the user id is no longer the superuser's, the process
        // may not change its group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            try {
                writeFileAtomically(target, QByteArray("replaced"));
                status = 1;
            } catch (const orv::core::Failure &failure) {
                const QString expected = target + QStringLiteral(": cannot save: the document belongs to user ");
                // 0 only when the message starts with the path and the owner wording and also
                // contains the clause about the owner. Any other failure text gives 2.
                status = failure.description().startsWith(expected)
                        && failure.description().contains(QStringLiteral("cannot be given the same owner"))
                    ? 0
                    : 2;
                // The parent sees only the exit code, so an unexpected message is printed on
                // stderr to show what was said.
                if (status != 0)
                    std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
            }
        }
        ::_exit(status);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0); // 1: replaced, 2: another message, 3: could not become nobody
    // After the refusal, the contents, the owner and the folder listing must be as they were: no
    // temporary is left beside the file.
    QCOMPARE(contentsOf(target), QByteArray("their document"));
    QCOMPARE(uint(statOf(target).st_uid), 12345u);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("theirs.docx")});
}

// Saving through a relative symbolic link must write the file it points to, keep the link a link
// and keep the real file's mode.
void SaveFileTest::linkStaysLink()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
    const QString target = path(QStringLiteral("real/document.docx"));
    const QString link = path(QStringLiteral("link.docx"));
    QVERIFY(writeFile(target, "before"));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    // The link text is relative and resolves against the link's own folder, the test folder, to
    // real/document.docx.
    QVERIFY(QFile::link(QStringLiteral("real/document.docx"), link)); // relative, as users make them

    writeFileAtomically(link, QByteArray("after"));

    // A save that renamed its temporary over the link's name would turn the link into a regular
    // file; this catches that.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(contentsOf(target), QByteArray("after"));
    // 0640 was set on the real file before the save, so the replacement took its mode from the
    // link's target.
    QCOMPARE(uint(statOf(target).st_mode & 07777), 0640u);
}

// A link either exists before the save begins or is created while the producer is still writing.
void SaveFileTest::linkInOpenedFolderIsRefused_data()
{
    QTest::addColumn<bool>("plantedDuringTheSave");
    QTest::newRow("link there before") << false;
    QTest::newRow("link planted while the file is written") << true;
}

// A target in an opened folder whose name is a symbolic link is refused, whether the link is found
// at the start or only appears during the write. The file the link points to keeps its contents.
void SaveFileTest::linkInOpenedFolderIsRefused()
{
    QFETCH(bool, plantedDuringTheSave);
    const QString victim = path(QStringLiteral("victim.docx"));
    const QString link = path(QStringLiteral("report.docx"));
    QVERIFY(writeFile(victim, "someone's file"));
    if (!plantedDuringTheSave)
        QVERIFY(QFile::link(victim, link));

    try {
        // The producer writes first and only then may plant the link. A check made only when the
        // save starts would miss the second row.
        writeFileAtomically(inFolder(QStringLiteral("report.docx")), [&](QIODevice &device) {
            device.write("corrected");
            if (plantedDuringTheSave)
                QVERIFY(QFile::link(victim, link));
        });
        QFAIL("a link at the target was replaced");
    } catch (const orv::core::Failure &failure) {
        // The refusal names the link's full path, built the same way SaveTarget builds it.
        QCOMPARE(failure.description(), SaveTarget::linkText(link));
    }
    QCOMPARE(contentsOf(victim), QByteArray("someone's file"));
    QVERIFY(QFileInfo(link).isSymLink());
    // No temporary of the refused save may stay behind in the folder.
    QCOMPARE(leftovers(), QStringList());
}

// With replacingExisting(false), a file already at the name, or one that appears during the write,
// is kept and the save fails. With the default, the save replaces it.
void SaveFileTest::existingFileIsKeptUnlessAllowed()
{
    const QString there = path(QStringLiteral("there.docx"));
    QVERIFY(writeFile(there, "already there"));
    // Returns the failure's description, or an empty string when the save did not throw, so a save
    // that succeeded fails the comparison with the expected text.
    const auto refused = [](const std::function<void()> &save) {
        try {
            save();
        } catch (const orv::core::Failure &failure) {
            return failure.description();
        }
        return QString();
    };
    QCOMPARE(refused([&] { writeFileAtomically(inFolder(QStringLiteral("there.docx")).replacingExisting(false), QByteArray("new")); }),
             SaveTarget::existsText(there));
    QCOMPARE(contentsOf(there), QByteArray("already there"));

    // A file that appears while the new one is written is not replaced either.
    const QString late = path(QStringLiteral("late.docx"));
    // The other file is created from inside the producer, after the temporary exists. The
    // no-replace rule must therefore hold at the moment the file is put in place.
    QCOMPARE(refused([&] {
                 writeFileAtomically(inFolder(QStringLiteral("late.docx")).replacingExisting(false),
                                     [&](QIODevice &device) {
                                         device.write("new");
                                         QVERIFY(writeFile(late, "came meanwhile"));
                                     });
             }),
             SaveTarget::existsText(late));
    QCOMPARE(contentsOf(late), QByteArray("came meanwhile"));

    // Without replacingExisting(false), the same name is replaced as usual.
    writeFileAtomically(inFolder(QStringLiteral("there.docx")), QByteArray("replaced"));
    QCOMPARE(contentsOf(there), QByteArray("replaced"));
    QCOMPARE(leftovers(), QStringList());
}

// Four ways the document can change after it was read: rewritten in place, replaced by a rename,
// replaced by a link, or deleted.
void SaveFileTest::changedTargetIsCaughtAfterTheLastWrite_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("saved again in place") << QStringLiteral("rewrite");
    QTest::newRow("replaced by a rename") << QStringLiteral("rename");
    QTest::newRow("replaced by a link") << QStringLiteral("link");
    QTest::newRow("deleted") << QStringLiteral("delete");
}

// A save expecting the identity the document had when read must fail if the document changed while
// the new file was being written, and must leave the user's newer file as it is.
void SaveFileTest::changedTargetIsCaughtAfterTheLastWrite()
{
    QFETCH(QString, change);
    const QString document = path(QStringLiteral("document.docx"));
    const QString other = path(QStringLiteral("other.docx"));
    QVERIFY(writeFile(document, "as read"));
    QVERIFY(writeFile(other, "the user's new save"));
    // The identity is taken right after the file was written, before any save begins; an empty
    // optional fails the next check.
    const std::optional<orv::core::FileIdentity> asRead = orv::core::FileIdentity::of(document);
    QVERIFY(asRead);

    // The user's save lands after the new file was begun, when the document has long been read.
    try {
        writeFileAtomically(inFolder(QStringLiteral("document.docx")).expecting(*asRead), [&](QIODevice &device) {
            // 1 MiB is written before the change and "end" after it, so the change lands between
            // writes and only a check made after the last write can see it.
            device.write(randomBytes(1 << 20));
            if (change == QLatin1String("rewrite"))
                QVERIFY(writeFile(document, "the user's new save"));
            else if (change == QLatin1String("rename"))
                QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(document).constData()) == 0);
            else if (change == QLatin1String("link"))
                QVERIFY(QFile::remove(document) && QFile::link(other, document));
            else
                QVERIFY(QFile::remove(document));
            device.write("end");
        });
        QFAIL("the user's save was replaced");
    } catch (const orv::core::Failure &failure) {
        // Either message is accepted: when the document has become a link, the save may report the
        // link instead of the change.
        QVERIFY2(failure.description() == SaveTarget::changedText(document)
                     || failure.description() == SaveTarget::linkText(document),
                 qPrintable(failure.description()));
    }
    if (change != QLatin1String("delete"))
        QCOMPARE(contentsOf(document), QByteArray("the user's new save"));
    else
        QVERIFY(!QFileInfo::exists(document));
    QCOMPARE(leftovers(), QStringList());

    // Unchanged, the same save goes through.
    QFile::remove(document);
    QVERIFY(writeFile(document, "as read"));
    const std::optional<orv::core::FileIdentity> again = orv::core::FileIdentity::of(document);
    writeFileAtomically(inFolder(QStringLiteral("document.docx")).expecting(*again), QByteArray("corrected"));
    QCOMPARE(contentsOf(document), QByteArray("corrected"));
}

// -1 marks the row with no document at the name before the save.
void SaveFileTest::newFileIsPrivateFromItsCreation_data()
{
    QTest::addColumn<int>("targetMode"); // -1: no file there yet
    QTest::newRow("private document") << 0600;
    QTest::newRow("group-readable document") << 0640;
    QTest::newRow("new document") << -1;
}

// The temporary is made private at creation, not after: its mode while being written is the
// document's own mode, or 0600 for a new document. Once in place, a new document gets the mode the
// umask gives.
void SaveFileTest::newFileIsPrivateFromItsCreation()
{
    QFETCH(int, targetMode);
    const QString target = path(QStringLiteral("mode.docx"));
    // The rows share one name in the shared folder, so the previous row's file is removed first.
    QFile::remove(target);
    if (targetMode >= 0) {
        QVERIFY(writeFile(target, "before"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(targetMode)), 0);
    }
    const mode_t mask = ::umask(022);
    QStringList seen;
    uint modeWhileWritten = 0;
    // The producer runs while the temporary exists, so it can see exactly one leftover and read
    // that file's mode before any bytes go in.
    writeFileAtomically(inFolder(QStringLiteral("mode.docx")), [&](QIODevice &device) {
        seen = leftovers();
        if (seen.size() == 1)
            modeWhileWritten = uint(statOf(path(seen.first())).st_mode & 07777);
        device.write("after");
    });
    ::umask(mask);
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.first().startsWith(QStringLiteral(".mode.docx.orvanite-")), qPrintable(seen.first()));
    // The expected mode while writing: 0600 stays 0600, 0640 stays 0640, and a new document gets
    // 0600.
    QCOMPARE(modeWhileWritten, targetMode >= 0 ? uint(targetMode) : 0600u);
    // Once in place, a new document has the mode creating it gives.
    QCOMPARE(uint(statOf(target).st_mode & 07777), targetMode >= 0 ? uint(targetMode) : 0644u);
}

// A save killed while writing leaves one temporary file with mode 0600. SaveLeftovers::removeFrom
// then removes that dead process's file and keeps one that belongs to a process still running.
void SaveFileTest::killedSaveLeavesAPrivateLeftoverTheNextSaveRemoves()
{
    const QString target = path(QStringLiteral("private.docx"));
    QVERIFY(writeFile(target, "a private document"));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    // The child writes one byte to the pipe only after its temporary holds data, so the parent
    // kills it at a known point rather than at some random time.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Killed with SIGKILL half way through its save.
        try {
            writeFileAtomically(target, [&](QIODevice &device) {
                device.write("half");
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
                // The child waits here until SIGKILL arrives. Nothing after the producer ever runs
                // in it.
                for (;;)
                    ::pause();
            });
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    ::close(ready[0]);
    // SIGKILL cannot be caught, so no cleanup of the save runs in the child and its temporary
    // stays behind.
    QCOMPARE(::kill(child, SIGKILL), 0);
    int status = 0;
    // Reaping the child makes sure it is gone before the leftover is judged, since the removal
    // below keeps files of processes that still run.
    QCOMPARE(::waitpid(child, &status, 0), child);

    const QStringList left = leftovers();
    QCOMPARE(left.size(), 1);
    // Only the permission bits are compared: the leftover must be unreadable to group and others
    // even though no save finished.
    QCOMPARE(uint(statOf(path(left.first())).st_mode & 0777), 0600u);

    // A leftover of a process that still runs (this one) stays; the dead one goes.
    const QByteArray mine = orv::core::SaveLeftovers::temporaryName("private.docx");
    QVERIFY(writeFile(path(QFile::decodeName(mine)), "a save under way"));
    const orv::core::OpenFolder folder(m_temp.path());
    // The count is 1: only the dead child's temporary is removed.
    QCOMPARE(orv::core::SaveLeftovers::removeFrom(folder), 1);
    QCOMPARE(leftovers(), QStringList{QFile::decodeName(mine)});
    QCOMPARE(contentsOf(target), QByteArray("a private document"));
    // This process's own temporary is removed by hand, so later tests' leftovers() do not find it.
    QVERIFY(QFile::remove(path(QFile::decodeName(mine))));
}

QTEST_GUILESS_MAIN(SaveFileTest)
#include "tst_savefile.moc"
