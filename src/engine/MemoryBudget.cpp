// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MemoryBudget.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace orv::engine {

namespace {

// Set by XmlAllocationScope. While it is null, parser allocations are not budgeted.
thread_local MemoryBudget *t_xmlBudget = nullptr;
thread_local MemoryPool *t_pool = nullptr;
// Per thread, so a refusal in one job never marks another job's thread.
thread_local bool t_poolRefused = false;

void *allocateXml(size_t size)
{
    // A null return is how the parser learns it is out of memory. freeXml gives nothing back, so a
    // budget counts every parser allocation in its scope, freed or not.
    if (t_xmlBudget && !t_xmlBudget->take(qint64(size)))
        return nullptr;
    return std::malloc(size);
}

void freeXml(void *pointer)
{
    std::free(pointer);
}

// Installed before main, while there is one thread. The parser's default is malloc and free, so
// memory it took before is freed correctly.
const bool xmlAllocatorInstalled = [] {
    pugi::set_memory_management_functions(allocateXml, freeXml);
    return true;
}();

} // namespace

qint64 MemoryPool::used() const
{
    const std::lock_guard lock(m_mutex);
    return m_used;
}

qint64 MemoryPool::peak() const
{
    const std::lock_guard lock(m_mutex);
    return m_peak;
}

int MemoryPool::waitingToRunAlone() const
{
    const std::lock_guard lock(m_mutex);
    return m_waitingAlone;
}

bool MemoryPool::take(qint64 bytes)
{
    const std::lock_guard lock(m_mutex);
    // The test subtracts instead of adding, so m_used + bytes cannot overflow. With limit 1024 and
    // used 1000, taking 30 is refused (30 > 24) and the thread is flagged.
    if (bytes < 0 || bytes > m_limit - m_used) {
        t_poolRefused = true;
        return false;
    }
    m_used += bytes;
    m_peak = std::max(m_peak, m_used);
    return true;
}

void MemoryPool::give(qint64 bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_used -= bytes;
    }
    m_changed.notify_all();
}

// A document waiting to run alone blocks new beginnings, so later documents cannot keep the
// running count above zero.
void MemoryPool::begin()
{
    std::unique_lock lock(m_mutex);
    // A document waiting to run alone goes first, or it might wait for ever.
    m_changed.wait(lock, [this] { return !m_alone && m_waitingAlone == 0; });
    ++m_documents;
}

// For example, with three documents begun, the caller drops the count to 2 and waits while new
// begin() calls block. Once the other two end, the count is 0, so it sets m_alone and counts
// itself again as 1.
void MemoryPool::runAlone()
{
    std::unique_lock lock(m_mutex);
    // Not counted while it waits: two documents waiting to run alone wait for each other's end.
    --m_documents;
    ++m_waitingAlone;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_alone && m_documents == 0; });
    --m_waitingAlone;
    m_alone = true;
    ++m_documents;
}

void MemoryPool::end()
{
    {
        const std::lock_guard lock(m_mutex);
        // Only the last document to end clears m_alone, which frees the documents held in begin().
        --m_documents;
        if (m_documents == 0)
            m_alone = false;
    }
    m_changed.notify_all();
}

bool MemoryPool::refusedOnThisThread()
{
    return t_poolRefused;
}

void MemoryPool::resetRefusedOnThisThread()
{
    t_poolRefused = false;
}

// The result is physical pages times page size, halved, but never below MaxDocumentMemory: a 16
// GiB machine gives 8 GiB, a 1 GiB machine gives 1 GiB. If sysconf fails, the result is
// MaxDocumentMemory.
qint64 MemoryPool::halfOfTheMachine()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return MaxDocumentMemory;
    return std::max(MaxDocumentMemory, qint64(pages) * pageSize / 2);
}

// The previous pool is saved so that nested scopes restore it in order.
MemoryPoolScope::MemoryPoolScope(MemoryPool &pool) : m_previous(t_pool)
{
    t_pool = &pool;
}

MemoryPoolScope::~MemoryPoolScope()
{
    t_pool = m_previous;
}

MemoryPool *MemoryPoolScope::current()
{
    return t_pool;
}

MemoryBudget::~MemoryBudget()
{
    if (m_pool && m_used > 0)
        m_pool->give(m_used);
}

MemoryBudget::MemoryBudget(MemoryBudget &&other) noexcept
    : m_limit(other.m_limit), m_used(other.m_used), m_pool(other.m_pool), m_poolRefused(other.m_poolRefused)
{
    other.m_used = 0;
    other.m_pool = nullptr;
}

// What this budget holds goes back to its pool before it takes over the other's holdings, so
// nothing is given back twice or lost.
MemoryBudget &MemoryBudget::operator=(MemoryBudget &&other) noexcept
{
    if (this != &other) {
        if (m_pool && m_used > 0)
            m_pool->give(m_used);
        m_limit = other.m_limit;
        m_used = other.m_used;
        m_pool = other.m_pool;
        m_poolRefused = other.m_poolRefused;
        other.m_used = 0;
        other.m_pool = nullptr;
    }
    return *this;
}

bool MemoryBudget::take(qint64 bytes)
{
    // The budget's own limit is checked before the pool, so a pool refusal marks m_poolRefused and
    // refusal() then names the pool's limit.
    if (bytes < 0 || bytes > m_limit - m_used)
        return false;
    if (m_pool && !m_pool->take(bytes)) {
        m_poolRefused = true;
        return false;
    }
    m_used += bytes;
    return true;
}

QString MemoryBudget::refusal(const QString &detail) const
{
    if (m_poolRefused)
        return QStringLiteral("it needs more memory than is left of the %1 the documents checked at once may take "
                              "(%2)").arg(sizeText(m_pool ? m_pool->limit() : m_limit), detail);
    return QStringLiteral("it needs more memory than the %1 one document may take (%2)").arg(sizeText(m_limit), detail);
}

// The largest unit not above bytes is used, with one decimal unless the size is an exact multiple
// or at least 100 units. For example, 1536 gives "1.5 KiB" and 150.3 MiB gives "150 MiB".
QString MemoryBudget::sizeText(qint64 bytes)
{
    static const struct
    {
        qint64 size;
        const char *unit;
    } units[] = {{qint64(1) << 30, "GiB"}, {qint64(1) << 20, "MiB"}, {qint64(1) << 10, "KiB"}};
    for (const auto &unit : units) {
        if (bytes >= unit.size) {
            const double amount = double(bytes) / double(unit.size);
            const bool whole = bytes % unit.size == 0 || amount >= 100;
            return QStringLiteral("%1 %2").arg(amount, 0, 'f', whole ? 0 : 1).arg(QLatin1String(unit.unit));
        }
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}

XmlAllocationScope::XmlAllocationScope(MemoryBudget &budget) : m_previous(t_xmlBudget)
{
    Q_UNUSED(xmlAllocatorInstalled);
    t_xmlBudget = &budget;
}

XmlAllocationScope::~XmlAllocationScope()
{
    t_xmlBudget = m_previous;
}

} // namespace orv::engine
