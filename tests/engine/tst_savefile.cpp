// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a file atomically: a full disk, the owner, group, mode and extended attributes of the file
// replaced, a document whose owner cannot be kept, and a symbolic link named as the target.
// The full disk is a small tmpfs and the owners are other users', so most of this needs the
// superuser; each test says so when it is skipped.

#include "engine/DocumentFile.h"

#include "core/ErrorReport.h"
#include "support/SmallFilesystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace orv::engine;

Q_DECLARE_METATYPE(orv::engine::Durability)

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(17);
    for (char &c : bytes)
        c = char(generator.generate());
    return bytes;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct stat statOf(const QString &path)
{
    struct stat result{};
    ::lstat(QFile::encodeName(path).constData(), &result);
    return result;
}

} // namespace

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

private:
    QTemporaryDir m_temp;
    QString path(const QString &name) const { return m_temp.filePath(name); }
};

void SaveFileTest::fullDiskLeavesTarget_data()
{
    QTest::addColumn<Durability>("durability");
    QTest::addColumn<bool>("streamed");
    QTest::newRow("final save, one write") << Durability::Durable << false;
    QTest::newRow("final save, streamed") << Durability::Durable << true;
    QTest::newRow("working copy, one write") << Durability::AtomicOnly << false;
    QTest::newRow("working copy, streamed") << Durability::AtomicOnly << true;
}

void SaveFileTest::fullDiskLeavesTarget()
{
    QFETCH(Durability, durability);
    QFETCH(bool, streamed);
    const QString folder = path(QStringLiteral("small-disk"));
    QVERIFY(QDir().mkpath(folder));
    const orv::test::SmallFilesystem disk(folder, 256 * 1024);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs needs the superuser (or CAP_SYS_ADMIN)");
    const QString target = folder + QStringLiteral("/report.docx");
    QVERIFY(writeFile(target, "the document as it was"));

    const QByteArray bytes = randomBytes(1024 * 1024); // four times the room there is
    try {
        if (streamed) {
            // As a package is written: in pieces, each write's result checked by the producer.
            writeFileAtomically(
                target,
                [&bytes](QIODevice &device) {
                    for (qsizetype at = 0; at < bytes.size(); at += 4096) {
                        if (device.write(bytes.mid(at, 4096)) != 4096)
                            throw orv::core::Failure(QStringLiteral("cannot write the new package"));
                    }
                },
                durability);
        } else {
            writeFileAtomically(target, bytes, durability);
        }
        QFAIL("the save did not fail");
    } catch (const orv::core::Failure &failure) {
        QCOMPARE(failure.description(), target + QStringLiteral(": cannot save: no space left on device"));
    }
    QCOMPARE(contentsOf(target), QByteArray("the document as it was"));
    // No temporary file left.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.docx")});

    // With room again, the same save goes through.
    const QByteArray fits = randomBytes(64 * 1024);
    writeFileAtomically(target, fits, durability);
    QCOMPARE(contentsOf(target), fits);
}

void SaveFileTest::keepsOwnerModeAndAttributes_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");
    QTest::newRow("another user's read-only file") << 12345u << 12346u << 0444u;
    QTest::newRow("setgid, group-writable") << 12345u << 12346u << 02664u;
    QTest::newRow("own private file") << uint(::geteuid()) << uint(::getegid()) << 0600u;
}

void SaveFileTest::keepsOwnerModeAndAttributes()
{
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    if (::geteuid() != 0 && uid != ::geteuid())
        QSKIP("giving a file to another user needs the superuser");
    const QString target = path(QStringLiteral("owned-%1.docx").arg(QString::fromUtf8(QTest::currentDataTag())));
    QVERIFY(writeFile(target, "before"));
    const QByteArray encoded = QFile::encodeName(target);
    QCOMPARE(::chown(encoded.constData(), uid, gid), 0);
    QCOMPARE(::chmod(encoded.constData(), mode), 0);
    static const char attribute[] = "user.orvanite.origin";
    const bool attributes = ::setxattr(encoded.constData(), attribute, "mail", 4, 0) == 0;

    writeFileAtomically(target, QByteArray("after"));

    QCOMPARE(contentsOf(target), QByteArray("after"));
    const struct stat now = statOf(target);
    QCOMPARE(uint(now.st_uid), uid);
    QCOMPARE(uint(now.st_gid), gid);
    QCOMPARE(uint(now.st_mode & 07777), mode);
    if (attributes) {
        char value[16] = {};
        QCOMPARE(::getxattr(encoded.constData(), attribute, value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("mail"));
    }
}

void SaveFileTest::newFileGetsUsualPermissions()
{
    const mode_t mask = ::umask(022);
    const QString target = path(QStringLiteral("new.docx"));
    writeFileAtomically(target, QByteArray("new"));
    ::umask(mask);
    QCOMPARE(uint(statOf(target).st_mode & 07777), 0644u);
    QCOMPARE(uint(statOf(target).st_uid), uint(::geteuid()));
}

void SaveFileTest::ownerThatCannotBeKeptIsNotReplaced()
{
    if (::geteuid() != 0)
        QSKIP("a file of another user in a folder this user may write needs the superuser to set up");
    // A folder anyone may write to, holding a file of user 12345; nobody (65534) saves over it.
    const QString folder = path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chmod(QFile::encodeName(m_temp.path()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString target = folder + QStringLiteral("/theirs.docx");
    QVERIFY(writeFile(target, "their document"));
    QCOMPARE(::chown(QFile::encodeName(target).constData(), 12345, 12345), 0);
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0666), 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int status = 3;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            try {
                writeFileAtomically(target, QByteArray("replaced"));
                status = 1;
            } catch (const orv::core::Failure &failure) {
                const QString expected = target + QStringLiteral(": cannot save: the document belongs to user ");
                status = failure.description().startsWith(expected)
                        && failure.description().contains(QStringLiteral("cannot be given the same owner"))
                    ? 0
                    : 2;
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
    QCOMPARE(contentsOf(target), QByteArray("their document"));
    QCOMPARE(uint(statOf(target).st_uid), 12345u);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("theirs.docx")});
}

void SaveFileTest::linkStaysLink()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
    const QString target = path(QStringLiteral("real/document.docx"));
    const QString link = path(QStringLiteral("link.docx"));
    QVERIFY(writeFile(target, "before"));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    QVERIFY(QFile::link(QStringLiteral("real/document.docx"), link)); // relative, as users make them

    writeFileAtomically(link, QByteArray("after"));

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(contentsOf(target), QByteArray("after"));
    QCOMPARE(uint(statOf(target).st_mode & 07777), 0640u);
}

QTEST_GUILESS_MAIN(SaveFileTest)
#include "tst_savefile.moc"
