// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SaveLeftovers.h"

#include "core/SaveTarget.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::core::SaveLeftovers {

namespace {

// Eight hex digits that differ between machines (and containers) sharing a folder, so that a save
// under way on another machine is never taken for a leftover of a process that ended here.
QByteArray hostTag()
{
    static const QByteArray tag =
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return tag;
}

// The longest start of name that ends on a whole UTF-8 character and is at most limit bytes.
QByteArray utf8Prefix(const QByteArray &name, qsizetype limit)
{
    if (name.size() <= limit)
        return name;
    qsizetype end = limit;
    while (end > 0 && (uchar(name.at(end)) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

QByteArray temporaryName(const QByteArray &name)
{
    const QByteArray tail = QByteArrayLiteral(".orvanite-") + hostTag() + '-' + QByteArray::number(qint64(::getpid()))
        + '-' + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0')
        + QByteArrayLiteral(".tmp");
    return '.' + utf8Prefix(name, NAME_MAX - 1 - tail.size()) + tail;
}

bool isTemporaryName(const QByteArray &name, qint64 *pid)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..*\\.orvanite-([0-9a-f]{8})-([0-9]{1,10})-[0-9a-f]{8}\\.tmp$"),
        QRegularExpression::DotMatchesEverythingOption);
    // Latin-1 keeps every byte as one character, whatever the rest of the name holds.
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(name));
    if (!match.hasMatch() || match.captured(1).toLatin1() != hostTag())
        return false;
    if (pid)
        *pid = match.captured(2).toLongLong();
    return true;
}

int removeFrom(const OpenFolder &folder)
{
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(dir.get())) {
        qint64 pid = 0;
        if (!isTemporaryName(QByteArray(entry->d_name), &pid) || pid == ::getpid() || processRuns(pid))
            continue;
        struct stat info {};
        if (::fstatat(folder.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        if (::unlinkat(folder.fd(), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace orv::core::SaveLeftovers

namespace orv::core {

void LeftoverSweep::sweep(const OpenFolder &folder)
{
    const QPair<quint64, quint64> key{folder.identity().device, folder.identity().inode};
    {
        const std::lock_guard lock(m_mutex);
        if (m_swept.contains(key))
            return;
        m_swept.insert(key);
    }
    SaveLeftovers::removeFrom(folder);
}

} // namespace orv::core
