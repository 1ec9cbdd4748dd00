// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/AvailableCores.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <sched.h>
#include <thread>

namespace orv::cli {

namespace {

// Reads at most 4096 bytes and trims them; a file that cannot be opened yields an empty string,
// which the parsers below treat as no limit.
QString readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(4096)).trimmed() : QString();
}

// Counts the CPUs in this process's affinity mask, falling back to hardware_concurrency (at least
// 1) when the call fails or reports none.
int affinityCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The tightest CPU limit on this process's cgroup and the cgroups above it.
std::optional<int> quotaCores()
{
    std::optional<int> tightest;
    auto take = [&tightest](std::optional<int> cores) {
        if (cores && (!tightest || *cores < *tightest))
            tightest = cores;
    };
    const QString root = QStringLiteral("/sys/fs/cgroup");
    const QStringList lines = readSmallFile(QStringLiteral("/proc/self/cgroup")).split(u'\n');
    for (const QString &line : lines) {
        // "0::/path" (v2), or "N:cpu,cpuacct:/path" (v1)
        const QStringList parts = line.split(u':');
        if (parts.size() < 3)
            continue;
        const QString hierarchy = parts.at(1);
        // The path is rejoined from the remaining fields so that a ':' inside the path survives
        // the split.
        QString path = parts.mid(2).join(u':');
        const bool v2 = hierarchy.isEmpty();
        const bool v1Cpu = hierarchy.split(u',').contains(QStringLiteral("cpu"));
        if (!v2 && !v1Cpu)
            continue;
        // v2 is mounted at the root itself, while v1 sits under the controller list, e.g.
        // /sys/fs/cgroup/cpu,cpuacct.
        const QString mount = v2 ? root : root + QStringLiteral("/") + hierarchy;
        // Walks from the process's own cgroup up to the root and takes the limit at each level,
        // since a parent's quota also caps its children; e.g. "/a/b", then "/a", then "/".
        for (;;) {
            const QString folder = mount + (path == QStringLiteral("/") ? QString() : path);
            if (v2) {
                take(CoresOfCpuMax(readSmallFile(folder + QStringLiteral("/cpu.max"))));
            } else {
                bool quotaOk = false, periodOk = false;
                const qint64 quota = readSmallFile(folder + QStringLiteral("/cpu.cfs_quota_us")).toLongLong(&quotaOk);
                const qint64 period = readSmallFile(folder + QStringLiteral("/cpu.cfs_period_us")).toLongLong(&periodOk);
                if (quotaOk && periodOk)
                    take(CoresOfCfsQuota(quota, period));
            }
            if (path.isEmpty() || path == QStringLiteral("/"))
                break;
            // For "/a", lastIndexOf returns 0, so left(0) is empty and becomes "/" below; a path
            // with no slash gives -1, which is clamped to 0.
            path = path.left(std::max<qsizetype>(0, path.lastIndexOf(u'/')));
            if (path.isEmpty())
                path = QStringLiteral("/");
        }
    }
    return tightest;
}

} // namespace

std::optional<int> CoresOfCfsQuota(qint64 quota, qint64 period)
{
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    // Rounds up to whole cores, e.g. quota 150000 with period 100000 gives (150000 + 99999) /
    // 100000 = 2, and never returns less than 1.
    return int(std::max<qint64>(1, (quota + period - 1) / period));
}

std::optional<int> CoresOfCpuMax(const QString &cpuMax)
{
    // cpu.max holds "quota period", or "max period" when there is no limit; an empty or malformed
    // file does not give two fields and yields nullopt.
    const QStringList fields = cpuMax.simplified().split(u' ');
    if (fields.size() != 2 || fields.at(0) == QStringLiteral("max"))
        return std::nullopt;
    bool quotaOk = false, periodOk = false;
    const qint64 quota = fields.at(0).toLongLong(&quotaOk);
    const qint64 period = fields.at(1).toLongLong(&periodOk);
    if (!quotaOk || !periodOk)
        return std::nullopt;
    return CoresOfCfsQuota(quota, period);
}

int AvailableCores()
{
    int cores = affinityCores();
    // A quota can only lower the affinity count, never raise it.
    if (const std::optional<int> quota = quotaCores())
        cores = std::min(cores, *quota);
    return std::max(1, cores);
}

} // namespace orv::cli
