// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/Yielder.h"

#include "run/RunInterfaces.h"

namespace orv::run {

Yielder::Yielder(RunProgress &progress, int intervalMs) : m_progress(progress), m_intervalMs(intervalMs)
{
    // Started here, so the first request passes only once intervalMs has gone by since
    // construction.
    m_sinceLast.start();
}

void Yielder::request()
{
    if (m_sinceLast.elapsed() >= m_intervalMs)
        now();
}

void Yielder::now()
{
    m_progress.yieldToEvents();
    ++m_yields;
    // Restarted after yielding, so time spent handling events does not count toward the next
    // interval.
    m_sinceLast.restart();
}

} // namespace orv::run
