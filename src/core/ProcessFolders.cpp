// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProcessFolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::core {

namespace {

// The process id in "<prefix>-<id>-<anything>", or 0 when the name is not of that form.
pid_t processOf(const QString &name, const QString &prefix)
{
    // For prefix "orv" the name must start with "orv-".
    const QString head = prefix + u'-';
    if (!name.startsWith(head))
        return 0;
    // The search starts after the head, so in "orv-123-ab" the dash found is the one at 7 and the
    // id text is "123".
    const qsizetype dash = name.indexOf(u'-', head.size());
    if (dash < 0)
        return 0;
    bool ok = false;
    const qlonglong id = QStringView(name).mid(head.size(), dash - head.size()).toLongLong(&ok);
    // The round trip through pid_t rejects ids that do not fit; zero, negatives and non-digits
    // ("orv-abc-x") give 0.
    return ok && id > 0 && id == qlonglong(pid_t(id)) ? pid_t(id) : 0;
}

// The own process counts as running, and signal 0 only probes; any error other than ESRCH is taken
// as running.
bool isRunning(pid_t process)
{
    // EPERM: it runs, under another user.
    return process == ::getpid() || ::kill(process, 0) == 0 || errno != ESRCH;
}

} // namespace

QString ProcessFolderTemplate(const QString &parent, const QString &prefix)
{
    // The process id is put in the name so that RemoveStaleProcessFolders can read it back, for
    // example "/tmp/orv-4321-XXXXXX".
    return QDir(parent).filePath(QStringLiteral("%1-%2-XXXXXX").arg(prefix).arg(::getpid()));
}

int RemoveStaleProcessFolders(const QString &parent, const QString &prefix)
{
    int removed = 0;
    const QStringList names = QDir(parent).entryList({prefix + QStringLiteral("-*")},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const pid_t process = processOf(name, prefix);
        if (process == 0 || isRunning(process))
            continue;
        const QString path = QDir(parent).filePath(name);
        struct stat info {};
        // lstat keeps a link named like a folder from being followed, and only folders owned by
        // the real user id are removed.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid())
            continue;
        // removeRecursively removes links inside, not what they point to.
        if (QDir(path).removeRecursively())
            ++removed;
    }
    // A folder that removeRecursively could not remove completely is not counted.
    return removed;
}

} // namespace orv::core
