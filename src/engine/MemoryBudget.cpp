// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MemoryBudget.h"

#include <pugixml.hpp>

#include <cstdlib>

namespace orv::engine {

namespace {

thread_local MemoryBudget *t_xmlBudget = nullptr;

void *allocateXml(size_t size)
{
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

bool MemoryBudget::take(qint64 bytes)
{
    if (bytes < 0 || bytes > m_limit - m_used)
        return false;
    m_used += bytes;
    return true;
}

QString MemoryBudget::refusal(const QString &detail) const
{
    return QStringLiteral("it needs more memory than the %1 one document may take (%2)").arg(sizeText(m_limit), detail);
}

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
