// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WorkingCopy.h"

#include "core/ErrorReport.h"
#include "core/PathHelpers.h"
#include "core/ProcessFolders.h"
#include "core/SaveTarget.h"
#include "word/DocumentSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::run {

using core::Failure;
using core::FileIdentity;
using core::GetFileName;
using core::OpenFolder;
using core::PathSeparatorText;
using core::RemoveExtension;

namespace {

QString systemError(int error)
{
    // strerror gives its text in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        // A descriptor of -1, from a failed open or after close(), is never closed.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded (a full disk can show only here).
    bool close()
    {
        // m_fd is cleared first, so the destructor does not close the descriptor a second time,
        // even when this close fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char *data, ssize_t size)
{
    // write may take fewer bytes than asked; the loop goes on from where it stopped and retries
    // after EINTR. It returns false, with errno set, on any other error.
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

QString kindOfFile(mode_t mode)
{
    // These words finish the copy error "it is %2, not a document" after S_ISREG has failed; the
    // last text covers every other kind.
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

QString TempFolder()
{
    // TEMP, when set, is used as given, without the owner and permission checks below.
    const QString fromEnvironment = qEnvironmentVariable("TEMP");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    // Without TEMP, the folder is a per-user one under the system temporary path, named with the
    // numeric user id, such as orvanite-1000.
    const QString folder = QDir::tempPath() + core::PathSeparatorText() + QStringLiteral("orvanite-")
        + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    // Mode 0700 lets only the owner enter. An existing folder (EEXIST) is accepted here and
    // checked below instead.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw core::Failure(QStringLiteral("Cannot create the temporary folder %1: %2").arg(folder, systemError(errno)));
    struct stat status {};
    // lstat, not stat, so a symbolic link standing in place of the folder is seen as a link and
    // refused.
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
    // A new, uniquely named folder under TempFolder() is made on each call. QTemporaryDir removes
    // it, with its contents, when the returned pointer is destroyed.
    auto folder = std::make_unique<QTemporaryDir>(core::ProcessFolderTemplate(parent, prefix));
    if (!folder->isValid())
        throw core::Failure(QStringLiteral("Cannot make a working folder in %1: %2").arg(parent, folder->errorString()));
    return folder;
}

void RemoveStaleWorkingFolders(const QString &prefix)
{
    try {
        // Every exception is swallowed here, from TempFolder and from the removal alike, so this
        // call never throws.
        core::RemoveStaleProcessFolders(TempFolder(), prefix);
    } catch (...) {
        // No private temporary folder: then there is nothing of ours to remove either.
    }
}

namespace {

// The usual extension of the document's format, told from its first bytes, or "" when the file
// cannot be read or its format is not one of the word processors' (only a regular file is opened).
QString formatExtensionOf(const QString &documentPath)
{
    // The file is opened non-blocking so that opening a named pipe cannot wait. The regular-file
    // test is made on the open descriptor.
    FileDescriptor in(::open(QFile::encodeName(documentPath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return QString();
    // Only the first 4096 bytes are examined. A failed or empty read leaves head empty, and the
    // result is then "".
    QByteArray head(4096, Qt::Uninitialized);
    const ssize_t got = ::read(in.get(), head.data(), size_t(head.size()));
    head.resize(got > 0 ? got : 0);
    // This is a zip local-file header. It is OpenDocument when its first entry is the mimetype;
    // any other zip counts as docx.
    if (head.startsWith("PK\x03\x04")) {
        // An OpenDocument package begins with its uncompressed "mimetype" entry.
        if (head.mid(30, 8) == "mimetype") {
            const QByteArray type = head.mid(38, 60);
            // The template type is tested first because its text begins with the plain text type.
            if (type.startsWith("application/vnd.oasis.opendocument.text-template"))
                return QStringLiteral("ott");
            if (type.startsWith("application/vnd.oasis.opendocument.text"))
                return QStringLiteral("odt");
        }
        return QStringLiteral("docx");
    }
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("doc");
    if (head.startsWith("{\\rtf"))
        return QStringLiteral("rtf");
    // The flat XML formats are told by their root element anywhere in the bytes read.
    if (head.contains("<office:document"))
        return QStringLiteral("fodt");
    if (head.contains("<w:wordDocument"))
        return QStringLiteral("xml");
    return QString();
}

} // namespace

QString WorkingCopyPath(const QString &tempFolder, const QString &documentPath)
{
    const QString name = GetFileName(documentPath);
    const QString stem = RemoveExtension(name);
    // The extension is what RemoveExtension dropped, without its dot: "Minutes12.docx" gives stem
    // "Minutes12", extension "docx" and the path folder/Minutes1.docx.
    QString extension = stem.size() < name.size() ? name.mid(stem.size() + 1) : QString();
    // A name with no extension gets one from the file's content, so the copy still carries its
    // format's extension.
    if (extension.isEmpty())
        extension = formatExtensionOf(documentPath);
    // The stem is cut to 8 characters, so two names that share their first 8 characters give the
    // same path; the O_EXCL create then fails instead of overwriting.
    return tempFolder + PathSeparatorText() + stem.left(8)
        + (extension.isEmpty() ? QString() : QStringLiteral(".") + extension);
}

namespace {

// Copies the open document to a new file at copyPath; returns its identity as read.
FileIdentity copyOpened(FileDescriptor &in, const QString &documentPath, const QString &copyPath)
{
    const QByteArray target = QFile::encodeName(copyPath);
    // ELOOP is what O_NOFOLLOW gives when the name is a symbolic link; any other failed open is
    // reported with its system error.
    if (in.get() < 0) {
        if (errno == ELOOP)
            throw Failure(QStringLiteral("Cannot open %1 to copy it: it has become a symbolic link.").arg(documentPath));
        throw Failure(QStringLiteral("Cannot open %1 to copy it: %2").arg(documentPath, systemError(errno)));
    }
    // The identity comes from this fstat of the very descriptor that is copied, so it describes
    // the bytes that are read.
    struct stat status {};
    if (::fstat(in.get(), &status) != 0)
        throw core::Failure(QStringLiteral("Cannot examine %1: %2").arg(documentPath, systemError(errno)));
    if (!S_ISREG(status.st_mode))
        throw core::Failure(QStringLiteral("Cannot copy %1: it is %2, not a document.")
                          .arg(documentPath, kindOfFile(status.st_mode)));
    // O_NONBLOCK is cleared once the file is known to be regular, so the reads below block as
    // usual.
    const int flags = ::fcntl(in.get(), F_GETFL);
    if (flags < 0 || ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw core::Failure(QStringLiteral("Cannot read %1: %2").arg(documentPath, systemError(errno)));

    // O_EXCL and O_NOFOLLOW refuse any existing file or link at copyPath, so nothing is
    // overwritten; 0600 keeps the copy readable by its owner only.
    FileDescriptor out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        throw core::Failure(QStringLiteral("Cannot create the working copy %1 of %2: %3")
                          .arg(copyPath, documentPath, systemError(errno)));

    char buffer[1 << 16];
    for (;;) {
        // read returns 0 only at end of file; a short read simply goes round the loop again.
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        // On a read or write error, the partial copy is unlinked before the Failure, so no
        // cut-short working copy stays behind.
        if (got < 0 || !writeAll(out.get(), buffer, got)) {
            // errno is saved first because unlink can overwrite it.
            const int error = errno;
            ::unlink(target.constData());
            throw core::Failure(QStringLiteral("Cannot copy %1 to the working copy %2: %3")
                              .arg(documentPath, copyPath, systemError(error)));
        }
    }
    // close is checked too, because a write error such as a full disk can show only at close; the
    // copy is then removed.
    if (!out.close()) {
        const int error = errno;
        ::unlink(target.constData());
        throw core::Failure(QStringLiteral("Cannot copy %1 to the working copy %2: %3")
                          .arg(documentPath, copyPath, systemError(error)));
    }
    // The identity returned is the original document's, taken from the descriptor that was read,
    // not the copy's.
    return FileIdentity::of(status);
}

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

// Non-blocking, so that opening a named pipe cannot wait for a writer; the file type is checked on
// the open descriptor, so that nothing can be swapped in between.
FileIdentity CopyToWorkingCopy(const QString &documentPath, const QString &copyPath)
{
    FileDescriptor in(::open(QFile::encodeName(documentPath).constData(), ReadFlags));
    return copyOpened(in, documentPath, copyPath);
}

FileIdentity CopyToWorkingCopy(const OpenFolder &folder, const QString &name, const QString &documentPath,
                               const QString &copyPath)
{
    // openat with O_NOFOLLOW looks the name up inside the folder that is already open, and refuses
    // a link in the document's place with ELOOP.
    FileDescriptor in(::openat(folder.fd(), QFile::encodeName(name).constData(), ReadFlags | O_NOFOLLOW));
    return copyOpened(in, documentPath, copyPath);
}

void WorkingCopyFile::remove()
{
    // m_made is cleared before anything is deleted, so a second remove() does nothing.
    if (!m_made)
        return;
    m_made = false;
    core::DeleteFileQuietly(m_path);
    word::EngineDocumentSource()->discard(m_path, nullptr);
}

} // namespace orv::run
