// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DocumentFile.h"

#include "core/SaveGate.h"
#include "core/SaveLeftovers.h"
#include "core/SaveTarget.h"

#include "engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <vector>

namespace orv::engine {

using core::FileIdentity;
using core::Failure;
using core::OpenFolder;
using core::SaveGate;
using core::SaveTarget;
namespace SaveLeftovers = core::SaveLeftovers;

namespace {

QByteArray readUpTo(const QString &path, qint64 maxBytes, bool whole)
{
    const QFileInfo info(path);
    if (!info.exists())
        failDocument(path, QStringLiteral("the file does not exist"));
    if (info.isDir())
        failDocument(path, QStringLiteral("this is a folder, not a document"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failDocument(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    const qint64 size = file.size();
    if (size == 0)
        failDocument(path, QStringLiteral("the file is empty (0 bytes)"));
    if (size > MaxDocumentFileSize)
        failDocument(path, QStringLiteral("the file is too large (%1 bytes)").arg(size));
    QByteArray bytes = file.read(whole ? MaxDocumentFileSize + 1 : maxBytes);
    if (file.error() != QFileDevice::NoError)
        failDocument(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    if (bytes.size() > MaxDocumentFileSize)
        failDocument(path, QStringLiteral("the file is too large"));
    if (bytes.isEmpty())
        failDocument(path, QStringLiteral("the file is empty (0 bytes)"));
    return bytes;
}

// "no space left on device": the system's words for an error, as the middle of a sentence.
QString causeOf(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (text.size() > 1 && text.at(0).isUpper() && text.at(1).isLower())
        text[0] = text.at(0).toLower();
    return text;
}

[[noreturn]] void failSave(const QString &path, const QString &cause)
{
    failDocument(path, QStringLiteral("cannot save: %1").arg(cause));
}

// A symbolic link named as the target stays a link: the file it leads to is the one replaced.
QString resolvedTarget(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    failSave(path, QStringLiteral("too many levels of symbolic links"));
}

// The new file of a save, beside its target in the same opened folder, removed again unless it was
// renamed over the target. It is created with the mode given (the target's own, or 0600 for a new
// document), so that a copy of a private document is never readable by others, not even for a
// moment or as a leftover of a killed process.
class TemporaryBeside
{
public:
    TemporaryBeside(const QString &target, const OpenFolder &folder, const QByteArray &name, mode_t mode)
        : m_folder(folder.fd())
    {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_name = SaveLeftovers::temporaryName(name);
            m_fd = ::openat(m_folder, m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            failSave(target, QStringLiteral("a temporary file cannot be made in \"%1\" (%2)")
                                 .arg(folder.path(), causeOf(errno)));
    }
    ~TemporaryBeside()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    TemporaryBeside(const TemporaryBeside &) = delete;
    TemporaryBeside &operator=(const TemporaryBeside &) = delete;

    int fd() const { return m_fd; }
    // Closes the file; 0 or the error. A failing close may be the first report of a failed write.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }
    // 0 or the error. Without replace, an existing file at name is never replaced (EEXIST).
    int renameTo(const QByteArray &name, bool replace)
    {
        if (replace) {
            if (::renameat(m_folder, m_name.constData(), m_folder, name.constData()) != 0)
                return errno;
        } else if (::renameat2(m_folder, m_name.constData(), m_folder, name.constData(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return errno;
            // A filesystem without RENAME_NOREPLACE: a hard link is just as exclusive; one without
            // hard links either gets a look and a plain rename.
            if (::linkat(m_folder, m_name.constData(), m_folder, name.constData(), 0) == 0) {
                ::unlinkat(m_folder, m_name.constData(), 0);
            } else {
                if (errno == EEXIST)
                    return EEXIST;
                struct stat info{};
                if (::fstatat(m_folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                    return EEXIST;
                if (::renameat(m_folder, m_name.constData(), m_folder, name.constData()) != 0)
                    return errno;
            }
        }
        m_renamed = true;
        return 0;
    }

private:
    int m_folder;
    QByteArray m_name;
    int m_fd = -1;
    bool m_renamed = false;
};

// Unbuffered writes straight to a file descriptor, each one checked in full: a short write is
// retried, and the first error is kept for the message.
class DescriptorWriter : public QIODevice
{
public:
    explicit DescriptorWriter(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int error() const { return m_error; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t written = ::write(m_fd, data + done, size_t(size - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_error = written < 0 ? errno : ENOSPC;
                setErrorString(causeOf(m_error));
                return -1;
            }
            done += written;
        }
        return done;
    }

private:
    int m_fd;
    int m_error = 0;
};

QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group entry{};
    group *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(found->gr_name)).arg(gid);
    return QString::number(gid);
}

bool unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

// Copies the extended attributes of the document (its access list among them) to the new file.
// original names the document's entry itself: a link there is not followed.
// Attributes this filesystem or this user may not set are left out; any other failure is a failure.
void copyExtendedAttributes(const QString &path, const QByteArray &original, int fd)
{
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::llistxattr(original.constData(), nullptr, 0);
        if (size < 0) {
            // Gone meanwhile: the last look before the rename tells.
            if (unsupported(errno) || errno == ENOENT)
                return;
            failSave(path, QStringLiteral("its extended attributes cannot be read (%1)").arg(causeOf(errno)));
        }
        names.resize(size_t(size));
        const ssize_t got = size == 0 ? 0 : ::llistxattr(original.constData(), names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            break;
        }
        if (errno != ERANGE) // the list grew in between: ask again
            failSave(path, QStringLiteral("its extended attributes cannot be read (%1)").arg(causeOf(errno)));
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char *name = names.data() + at;
        const ssize_t size = ::lgetxattr(original.constData(), name, nullptr, 0);
        if (size < 0)
            continue; // gone in between, or not readable by this user
        value.resize(size_t(size));
        const ssize_t got = ::lgetxattr(original.constData(), name, value.data(), value.size());
        if (got < 0)
            continue;
        if (::fsetxattr(fd, name, value.data(), size_t(got), 0) != 0 && !unsupported(errno))
            failSave(path, QStringLiteral("the extended attribute \"%1\" cannot be kept (%2)")
                               .arg(QString::fromLocal8Bit(name), causeOf(errno)));
    }
}

// The new file gets the owner, group, mode bits (setuid, setgid and sticky included) and extended
// attributes of the document it replaces. A document whose owner or group cannot be kept is not
// replaced: a new owner could lose access to it, or other people gain it.
void keepAttributes(const QString &path, const QByteArray &original, const struct stat &old, int fd)
{
    struct stat now{};
    if (::fstat(fd, &now) != 0)
        failSave(path, causeOf(errno));
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        failSave(path, QStringLiteral("the document belongs to user %1 and group %2, and its corrected copy cannot "
                                      "be given the same owner (%3); it is left as it was")
                           .arg(userName(old.st_uid), groupName(old.st_gid), causeOf(errno)));
    }
    copyExtendedAttributes(path, original, fd);
    // Last: changing the owner clears setuid and setgid, and an access list sets group bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        failSave(path, QStringLiteral("its permissions cannot be kept (%1)").arg(causeOf(errno)));
}


// The mode a new document gets: what creating it with the usual 0666 would give, that is 0666 less
// the umask, or, in a folder with a default access list, 0666 limited by that list (which then
// takes the umask's place). The new file is made 0600 and given this mode only once it is written.
mode_t newFileMode(int folderFd)
{
    constexpr mode_t usual = 0666;
    QByteArray acl(1024, Qt::Uninitialized);
    const ssize_t size = ::fgetxattr(folderFd, "system.posix_acl_default", acl.data(), size_t(acl.size()));
    if (size >= 4) {
        // Little-endian: a 4-byte version, then entries of tag (2 bytes), permissions (2) and id (4).
        const auto number16 = [&](qsizetype at) { return uint(uchar(acl.at(at))) | uint(uchar(acl.at(at + 1))) << 8; };
        uint owner = 7, groupClass = 7, others = 7, groupOwner = 7;
        bool mask = false;
        for (qsizetype at = 4; at + 8 <= size; at += 8) {
            const uint tag = number16(at);
            const uint permissions = number16(at + 2) & 7;
            if (tag == 0x01)
                owner = permissions;
            else if (tag == 0x04)
                groupOwner = permissions;
            else if (tag == 0x10) {
                groupClass = permissions;
                mask = true;
            } else if (tag == 0x20)
                others = permissions;
        }
        return usual & mode_t(owner << 6 | (mask ? groupClass : groupOwner) << 3 | others);
    }
    // The umask, as the system reports it; reading it with umask() would change it for every thread.
    mode_t umask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    umask = mode_t(value & 0777);
                break;
            }
        }
    }
    return usual & ~umask;
}

} // namespace

QByteArray readDocumentFile(const QString &path)
{
    return readUpTo(path, MaxDocumentFileSize, true);
}

QByteArray readDocumentHead(const QString &path, qint64 maxBytes)
{
    return readUpTo(path, maxBytes, false);
}

void writeFileAtomically(const SaveTarget &target, const QByteArray &bytes, Durability durability)
{
    writeFileAtomically(
        target,
        [&bytes](QIODevice &device) {
            if (device.write(bytes) != bytes.size())
                throw core::Failure(device.errorString());
        },
        durability);
}

void writeFileAtomically(const SaveTarget &target, const std::function<void(QIODevice &device)> &produce,
                         Durability durability)
{
    const SaveGate::Pass pass; // a hard stop waits for this save to end, or it does not start
    const QString &path = target.path();
    std::shared_ptr<const OpenFolder> folder = target.folder();
    QString name = target.name();
    if (!folder) {
        const QFileInfo info(resolvedTarget(path));
        if (!info.absoluteDir().exists())
            failSave(path, QStringLiteral("the folder \"%1\" does not exist").arg(info.absolutePath()));
        try {
            folder = std::make_shared<const OpenFolder>(info.absolutePath());
        } catch (const Failure &failure) {
            failSave(path, failure.description());
        }
        name = info.fileName();
    }
    const QByteArray encodedName = QFile::encodeName(name);
    if (encodedName.isEmpty() || encodedName.contains('/'))
        failSave(path, QStringLiteral("\"%1\" is not a file name").arg(name));

    // What stands at the name when the save begins decides what it may do; it is looked at once
    // more just before the rename, after every write, and must be the same file as it was, so that
    // whatever landed there meanwhile (a user's save, a planted link) is not replaced unseen.
    struct stat old{};
    const auto lookAtTarget = [&]() -> std::optional<FileIdentity> {
        if (::fstatat(folder->fd(), encodedName.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                failSave(path, causeOf(errno));
            if (target.expected())
                throw Failure(SaveTarget::changedText(path));
            return std::nullopt;
        }
        if (S_ISLNK(old.st_mode))
            throw Failure(SaveTarget::linkText(path));
        if (S_ISDIR(old.st_mode))
            failSave(path, QStringLiteral("a folder has this name"));
        if (!S_ISREG(old.st_mode))
            throw Failure(SaveTarget::notRegularText(path));
        const FileIdentity identity = FileIdentity::of(old);
        if (target.expected() && identity != *target.expected())
            throw Failure(SaveTarget::changedText(path));
        if (!target.replacesExisting() && !target.expected())
            throw Failure(SaveTarget::existsText(path));
        return identity;
    };
    const std::optional<FileIdentity> before = lookAtTarget();
    const struct stat replaced = old;

    TemporaryBeside file(path, *folder, encodedName, before ? (replaced.st_mode & 0777) : 0600);
    DescriptorWriter device(file.fd());
    try {
        produce(device);
    } catch (const core::Failure &failure) {
        failSave(path, device.error() != 0 ? causeOf(device.error()) : failure.description());
    }
    // produce may have ignored a failed write.
    if (device.error() != 0)
        failSave(path, causeOf(device.error()));
    if (before) {
        // The replaced file's attributes, read from its entry in the opened folder.
        const QByteArray entry = ::access("/proc/self/fd", F_OK) == 0
            ? QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folder->fd()) + '/' + encodedName
            : QFile::encodeName(folder->path()) + '/' + encodedName;
        keepAttributes(path, entry, replaced, file.fd());
    } else if (::fchmod(file.fd(), newFileMode(folder->fd())) != 0) {
        failSave(path, QStringLiteral("its permissions cannot be set (%1)").arg(causeOf(errno)));
    }
    if (durability == Durability::Durable && ::fsync(file.fd()) != 0)
        failSave(path, causeOf(errno));
    if (const int error = file.close())
        failSave(path, causeOf(error));

    if (lookAtTarget() != before)
        throw Failure(SaveTarget::changedText(path));
    // Where nothing stood, nothing is replaced: a file that appears in this last moment stays.
    if (const int error = file.renameTo(encodedName, before.has_value())) {
        if (error == EEXIST)
            throw Failure(target.replacesExisting() ? SaveTarget::changedText(path) : SaveTarget::existsText(path));
        failSave(path, causeOf(error));
    }
    if (durability == Durability::Durable && ::fsync(folder->fd()) != 0 && errno != EINVAL && errno != EROFS) {
        // The new file is in place, but its name may not survive a power cut.
        failSave(path, QStringLiteral("the new file is in place, but the folder could not be written to disk (%1)")
                           .arg(causeOf(errno)));
    }
}

} // namespace orv::engine
