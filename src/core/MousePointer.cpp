// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MousePointer.h"

#include <atomic>

namespace orv::core {

namespace {
class DetachedPointer : public PointerOwner
{
public:
    int mousePointer() const override { return m_value; }
    void setMousePointer(int value) override { m_value = value; }

private:
    std::atomic<int> m_value{PointerDefault}; // the command-line tool sets it from worker threads
};

PointerOwner *g_owner = nullptr;
} // namespace

PointerOwner &MainPointer()
{
    static DetachedPointer detached;
    return g_owner ? *g_owner : detached;
}

void SetMainPointerOwner(PointerOwner *owner)
{
    g_owner = owner;
}

} // namespace orv::core
