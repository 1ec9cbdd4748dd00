#include "run/WorkingCopy.h"

#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "core/ProcessFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::run {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded (a full disk can show only here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

FileIdentity identityOf(const struct stat &info)
{
    FileIdentity identity;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
    identity.mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

QString kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

bool FileIdentity::operator==(const FileIdentity &other) const
{
    return device == other.device && inode == other.inode && size == other.size && mtimeNs == other.mtimeNs;
}

QString TempFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TEMP");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    const QString folder = QDir::tempPath() + core::PathSeparatorText() + QStringLiteral("orvanite-")
        + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw core::Failure(QStringLiteral("Cannot create the temporary folder %1: %2").arg(folder, systemError(errno)));
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0)
        throw core::Failure(QStringLiteral("Cannot examine the temporary folder %1: %2").arg(folder, systemError(errno)));
    // Someone else's folder, a link or a folder others can enter would let them see or swap the copies.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        throw core::Failure(QStringLiteral("The temporary folder %1 is not a folder private to this user; "
                                     "remove it or set TEMP to another folder.")
                          .arg(folder));
    return folder;
}

std::unique_ptr<QTemporaryDir> MakeWorkingFolder(const QString &prefix)
{
    const QString parent = TempFolder();
    auto folder = std::make_unique<QTemporaryDir>(core::ProcessFolderTemplate(parent, prefix));
    if (!folder->isValid())
        throw core::Failure(QStringLiteral("Cannot make a working folder in %1: %2").arg(parent, folder->errorString()));
    return folder;
}

void RemoveStaleWorkingFolders(const QString &prefix)
{
    try {
        core::RemoveStaleProcessFolders(TempFolder(), prefix);
    } catch (...) {
        // No private temporary folder: then there is nothing of ours to remove either.
    }
}

QString WorkingCopyPath(const QString &tempFolder, const QString &documentPath)
{
    return tempFolder + core::PathSeparatorText() + core::RemoveExtension(core::GetFileName(documentPath)).left(8) + QStringLiteral(".")
        + core::GetExtension(documentPath);
}

FileIdentity CopyToWorkingCopy(const QString &documentPath, const QString &copyPath)
{
    const QByteArray source = QFile::encodeName(documentPath);
    const QByteArray target = QFile::encodeName(copyPath);

    // Non-blocking, so that opening a named pipe cannot wait for a writer; the file type is checked
    // on the open descriptor, so that nothing can be swapped in between.
    FileDescriptor in(::open(source.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0)
        throw core::Failure(QStringLiteral("Cannot open %1 to copy it: %2").arg(documentPath, systemError(errno)));
    struct stat status {};
    if (::fstat(in.get(), &status) != 0)
        throw core::Failure(QStringLiteral("Cannot examine %1: %2").arg(documentPath, systemError(errno)));
    if (!S_ISREG(status.st_mode))
        throw core::Failure(QStringLiteral("Cannot copy %1: it is %2, not a document.")
                          .arg(documentPath, kindOfFile(status.st_mode)));
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags < 0 || ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw core::Failure(QStringLiteral("Cannot read %1: %2").arg(documentPath, systemError(errno)));

    FileDescriptor out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        throw core::Failure(QStringLiteral("Cannot create the working copy %1 of %2: %3")
                          .arg(copyPath, documentPath, systemError(errno)));

    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || !writeAll(out.get(), buffer, got)) {
            const int error = errno;
            ::unlink(target.constData());
            throw core::Failure(QStringLiteral("Cannot copy %1 to the working copy %2: %3")
                              .arg(documentPath, copyPath, systemError(error)));
        }
    }
    if (!out.close()) {
        const int error = errno;
        ::unlink(target.constData());
        throw core::Failure(QStringLiteral("Cannot copy %1 to the working copy %2: %3")
                          .arg(documentPath, copyPath, systemError(error)));
    }
    return identityOf(status);
}

} // namespace orv::run
