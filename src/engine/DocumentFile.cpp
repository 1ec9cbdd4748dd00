// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DocumentFile.h"

#include "core/SaveGate.h"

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
#include <vector>

namespace orv::engine {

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

// A new file beside the target, removed again unless it was renamed over the target. Created with
// open()'s usual 0666, so that the umask and the folder's default access list apply to a new document.
class TemporaryBeside
{
public:
    explicit TemporaryBeside(const QString &target)
    {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                       + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                    QLatin1Char('0')));
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            failSave(target, QStringLiteral("a temporary file cannot be made in \"%1\" (%2)")
                                 .arg(info.absolutePath(), causeOf(errno)));
    }
    ~TemporaryBeside()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed)
            ::unlink(m_path.constData());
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
    // 0 or the error.
    int renameTo(const QString &target)
    {
        if (::rename(m_path.constData(), QFile::encodeName(target).constData()) != 0)
            return errno;
        m_renamed = true;
        return 0;
    }

private:
    QByteArray m_path;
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
// Attributes this filesystem or this user may not set are left out; any other failure is a failure.
void copyExtendedAttributes(const QString &path, const QByteArray &original, int fd)
{
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::listxattr(original.constData(), nullptr, 0);
        if (size < 0) {
            if (unsupported(errno))
                return;
            failSave(path, QStringLiteral("its extended attributes cannot be read (%1)").arg(causeOf(errno)));
        }
        names.resize(size_t(size));
        const ssize_t got = size == 0 ? 0 : ::listxattr(original.constData(), names.data(), names.size());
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
        const ssize_t size = ::getxattr(original.constData(), name, nullptr, 0);
        if (size < 0)
            continue; // gone in between, or not readable by this user
        value.resize(size_t(size));
        const ssize_t got = ::getxattr(original.constData(), name, value.data(), value.size());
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

} // namespace

QByteArray readDocumentFile(const QString &path)
{
    return readUpTo(path, MaxDocumentFileSize, true);
}

QByteArray readDocumentHead(const QString &path, qint64 maxBytes)
{
    return readUpTo(path, maxBytes, false);
}

void writeFileAtomically(const QString &path, const QByteArray &bytes, Durability durability)
{
    writeFileAtomically(
        path,
        [&bytes](QIODevice &device) {
            if (device.write(bytes) != bytes.size())
                throw core::Failure(device.errorString());
        },
        durability);
}

void writeFileAtomically(const QString &path, const std::function<void(QIODevice &device)> &produce,
                         Durability durability)
{
    const core::SaveGate::Pass pass; // a hard stop waits for this save to end, or it does not start
    const QString target = resolvedTarget(path);
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        failSave(path, QStringLiteral("the folder \"%1\" does not exist").arg(info.absolutePath()));
    if (info.isDir())
        failSave(path, QStringLiteral("a folder has this name"));
    const QByteArray encodedTarget = QFile::encodeName(target);
    struct stat old{};
    const bool replacing = ::stat(encodedTarget.constData(), &old) == 0;

    TemporaryBeside file(target);
    DescriptorWriter device(file.fd());
    try {
        produce(device);
    } catch (const core::Failure &failure) {
        failSave(path, device.error() != 0 ? causeOf(device.error()) : failure.description());
    }
    // produce may have ignored a failed write.
    if (device.error() != 0)
        failSave(path, causeOf(device.error()));
    if (replacing)
        keepAttributes(path, encodedTarget, old, file.fd());
    if (durability == Durability::Durable && ::fsync(file.fd()) != 0)
        failSave(path, causeOf(errno));
    if (const int error = file.close())
        failSave(path, causeOf(error));
    if (const int error = file.renameTo(target))
        failSave(path, causeOf(error));
    if (durability == Durability::Durable) {
        // The rename itself reaches the disk with the folder. The document is in place by now, so a
        // folder that cannot be synced (some filesystems refuse) does not make the save a failure.
        const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
}

} // namespace orv::engine
