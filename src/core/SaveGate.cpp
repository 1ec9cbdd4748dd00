// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SaveGate.h"

#include <condition_variable>
#include <mutex>

namespace orv::core {

namespace {

struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    int saving = 0;
    bool closed = false;
};

Gate &gate()
{
    static Gate instance;
    return instance;
}

// Passes held by this thread: a save inside a save must not wait for itself.
thread_local int t_held = 0;

} // namespace

SaveGate::Pass::Pass()
{
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    if (t_held == 0)
        g.changed.wait(lock, [&g] { return !g.closed; });
    ++g.saving;
    ++t_held;
}

SaveGate::Pass::~Pass()
{
    Gate &g = gate();
    const std::lock_guard lock(g.mutex);
    --g.saving;
    --t_held;
    g.changed.notify_all();
}

void SaveGate::closeAndWait()
{
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    g.closed = true;
    g.changed.wait(lock, [&g] { return g.saving == 0; });
}

} // namespace orv::core
