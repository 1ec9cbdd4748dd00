// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orv::engine {

// The most memory one open document may take: its file, the parts read from it, their parsed XML
// and the text of its stories. Two jobs checking two documents may take twice as much.
inline constexpr qint64 MaxDocumentMemory = qint64(1024) * 1024 * 1024;

// What the text of a story costs in memory per byte of XML text: the pieces of each paragraph and
// its text, the case-folded copy, the character-to-piece index and the story text the checker
// reads. bench_engine --memory measured 15 on a generated 100 MB document.
inline constexpr qint64 TextCostPerByte = 16;

// The memory left to one document. Every large allocation is taken from it before it is made, so
// that a document that would need more is refused before it takes the memory.
class MemoryBudget
{
public:
    explicit MemoryBudget(qint64 limit = MaxDocumentMemory) : m_limit(limit) {}

    // Takes bytes; false (and nothing taken) when fewer are left.
    bool take(qint64 bytes);
    qint64 limit() const { return m_limit; }
    qint64 used() const { return m_used; }

    // "it needs more memory than the 1 GiB one document may take (detail)"
    QString refusal(const QString &detail) const;

    // "1 GiB", "512 MiB", "100 KiB", "12 bytes": a size for a message.
    static QString sizeText(qint64 bytes);

private:
    qint64 m_limit;
    qint64 m_used = 0;
};

// While one lives, the XML parser takes the memory of every node and attribute it makes on this
// thread from budget, and fails (out of memory) once the budget is spent.
class XmlAllocationScope
{
public:
    explicit XmlAllocationScope(MemoryBudget &budget);
    ~XmlAllocationScope();
    XmlAllocationScope(const XmlAllocationScope &) = delete;
    XmlAllocationScope &operator=(const XmlAllocationScope &) = delete;

private:
    MemoryBudget *m_previous;
};

} // namespace orv::engine
