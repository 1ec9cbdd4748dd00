// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace orv::cli {

// How many documents to check at once by default: the cores this process may run on (its CPU
// affinity, as taskset, Slurm and container runtimes set it), and no more than its cgroup's CPU
// quota allows (a container's CPU limit), rounded up; at least 1.
int AvailableCores();

// The number of whole cores a cgroup CPU limit gives, rounded up; nothing when there is no limit.
// cgroup v2: the text of cpu.max ("max 100000", "150000 100000"). cgroup v1: quota and period from
// cpu.cfs_quota_us and cpu.cfs_period_us (quota -1: no limit).
std::optional<int> CoresOfCpuMax(const QString &cpuMax);
std::optional<int> CoresOfCfsQuota(qint64 quota, qint64 period);

} // namespace orv::cli
