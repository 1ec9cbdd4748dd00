// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/convert/LibreOffice.h"

#include "engine/convert/Workspace.h"

#include "core/ErrorReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <csignal>
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace orv::engine::convert {

namespace {
// The process group of the conversion under way (conversions run one at a time), or 0.
std::atomic<qint64> g_runningGroup{0};
// Held while a conversion starts, until its group is known, so that killRunning() never misses a
// process that is being started; once the program is stopping, no conversion starts.
std::mutex g_startMutex;
bool g_stopping = false;

// Whether a process of the group is still running: not yet gone, and not a zombie waiting for its
// parent (a zombie holds no files and runs nothing).
bool groupIsRunning(pid_t group)
{
    if (::kill(-group, 0) != 0)
        return false;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool running = false;
    while (const dirent *entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QLatin1String(entry->d_name)));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold anything, so fields count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z") {
            running = true;
            break;
        }
    }
    ::closedir(proc);
    return running;
}

} // namespace

void LibreOffice::killRunning()
{
    const std::lock_guard<std::mutex> lock(g_startMutex);
    g_stopping = true;
    const pid_t group = pid_t(g_runningGroup.load());
    if (group == 0)
        return;
    ::kill(-group, SIGKILL);
    // SIGKILL takes effect as each process next runs, which on a busy machine can be a moment later:
    // wait for that (a little), so that whoever stopped this program finds no LibreOffice left.
    QElapsedTimer waited;
    waited.start();
    while (groupIsRunning(group) && waited.elapsed() < 2000)
        ::usleep(2000);
}

QString LibreOffice::findProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString LibreOffice::installHint()
{
    return QStringLiteral("install LibreOffice Writer: apt-get install libreoffice-writer-nogui");
}

QString LibreOffice::spaceNote(const QString &folder, qint64 below)
{
    // LibreOffice reports a failed write only as an I/O error code; a folder without room is the
    // usual reason, and the one a user can mend.
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() < below)
        return QStringLiteral(" (no space left on device: %1 bytes free in \"%2\")")
            .arg(storage.bytesAvailable())
            .arg(folder);
    return {};
}

LibreOffice::LibreOffice(QString program, std::chrono::milliseconds timeout)
    : m_program(std::move(program)), m_timeout(timeout)
{
}

QString LibreOffice::convert(const QString &input, const QString &outputDir, const QString &extension,
                             const QString &filter) const
{
    if (!isAvailable())
        throw core::Failure(QStringLiteral("LibreOffice is needed for this format but was not found; ") + installHint());

    // One conversion at a time: two LibreOffice processes cannot share a profile.
    static QMutex oneAtATime;
    const QMutexLocker lock(&oneAtATime);

    const QString profile = QUrl::fromLocalFile(Workspace::instance().profileDir()).toString(QUrl::FullyEncoded);
    const QStringList arguments{QStringLiteral("-env:UserInstallation=") + profile,
                                QStringLiteral("--headless"),
                                QStringLiteral("--norestore"),
                                QStringLiteral("--nolockcheck"),
                                QStringLiteral("--convert-to"),
                                extension + QLatin1Char(':') + filter,
                                QStringLiteral("--outdir"),
                                outputDir,
                                input};
    const QString output = QDir(outputDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + extension);
    QFile::remove(output);

    QProcess process;
    // soffice starts oosplash, which starts soffice.bin: a parent-death signal on the first would not
    // reach the last. So a small shell guard runs it: the guard gets SIGTERM when this process dies
    // (even by SIGKILL) and then kills its whole process group.
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(QStringList{QStringLiteral("-c"), QStringLiteral("trap 'kill -KILL 0' TERM; \"$@\" & wait $!"),
                                     QStringLiteral("orvanite-soffice"), m_program}
                         + arguments);
    // LibreOffice's own temporary files go inside the workspace, so that they go with it even when
    // a conversion is killed before LibreOffice can remove them.
    const QString temporary = Workspace::instance().temporaryDir();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QDir::cleanPath(temporary));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that a timeout ends soffice.bin and whatever the wrapper started, too.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) // this process died before the signal was set up
            ::raise(SIGKILL);
    });
    std::unique_lock<std::mutex> starting(g_startMutex);
    if (g_stopping)
        throw core::Failure(QStringLiteral("LibreOffice was not started: the program is stopping"));
    process.start();
    if (!process.waitForStarted(int(m_timeout.count())))
        throw core::Failure(QStringLiteral("LibreOffice (%1) could not be started: %2").arg(m_program, process.errorString()));

    const qint64 group = process.processId();
    g_runningGroup.store(group);
    starting.unlock();
    struct Forget {
        ~Forget() { g_runningGroup.store(0); }
    } forget;
    if (!process.waitForFinished(int(m_timeout.count()))) {
        ::kill(pid_t(-group), SIGKILL);
        process.waitForFinished(5000);
        throw core::Failure(QStringLiteral("LibreOffice did not finish the conversion within %1 seconds and was stopped")
                          .arg(m_timeout.count() / 1000.0));
    }

    const QString log = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw core::Failure(QStringLiteral("LibreOffice failed to convert it (exit code %1)%2%3")
                          .arg(process.exitCode())
                          .arg(spaceNote(outputDir), log.isEmpty() ? QString() : QStringLiteral(": ") + log.right(300)));
    const QFileInfo produced(output);
    if (!produced.exists() || produced.size() == 0)
        throw core::Failure(QStringLiteral("LibreOffice could not convert it%1%2")
                          .arg(spaceNote(outputDir), log.isEmpty() ? QString() : QStringLiteral(": ") + log.right(300)));
    // A full disk may also leave a cut-off file behind a successful exit; a disk full to its last
    // block after a conversion is taken for that.
    const QString note = spaceNote(outputDir, 4096);
    if (!note.isEmpty())
        throw core::Failure(QStringLiteral("LibreOffice could not write the whole conversion") + note);
    return output;
}

} // namespace orv::engine::convert
