// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>

namespace orv::engine {

// The memory the documents checked at once (orvanite-batch --jobs) may take together. Every budget
// made on a thread in a MemoryPoolScope takes its memory from the pool as well, and gives it back
// when it ends (with its document); a take the pool cannot cover is refused, so the sum never
// passes the limit.
//
// The documents themselves take turns: begin() before a document is opened, end() when it is done
// with. A document refused for want of memory the others hold is checked again alone: runAlone()
// waits until every other document has ended and keeps new ones from beginning until its end().
// All members may be called from several threads at once.
class MemoryPool
{
public:
    explicit MemoryPool(qint64 limit) : m_limit(limit) {}
    MemoryPool(const MemoryPool &) = delete;
    MemoryPool &operator=(const MemoryPool &) = delete;

    qint64 limit() const { return m_limit; }
    qint64 used() const;
    // The most that was ever taken at once.
    qint64 peak() const;
    // How many documents wait to run alone.
    int waitingToRunAlone() const;

    bool take(qint64 bytes);
    void give(qint64 bytes);

    void begin();
    void runAlone(); // by a document that began and has given its memory back
    void end();

    // Whether a take on this thread was refused by a pool since the last reset.
    static bool refusedOnThisThread();
    static void resetRefusedOnThisThread();
    // Half of the machine's memory: the default limit.
    static qint64 halfOfTheMachine();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const qint64 m_limit;
    qint64 m_used = 0;
    qint64 m_peak = 0;
    int m_documents = 0;   // begun and not ended
    int m_waitingAlone = 0;
    bool m_alone = false;  // a document runs alone
};

// While one lives, budgets made on this thread take from pool.
class MemoryPoolScope
{
public:
    explicit MemoryPoolScope(MemoryPool &pool);
    ~MemoryPoolScope();
    MemoryPoolScope(const MemoryPoolScope &) = delete;
    MemoryPoolScope &operator=(const MemoryPoolScope &) = delete;

    static MemoryPool *current();

private:
    MemoryPool *m_previous;
};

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
    // Takes from the pool of this thread's MemoryPoolScope too, if there is one.
    explicit MemoryBudget(qint64 limit = MaxDocumentMemory) : m_limit(limit), m_pool(MemoryPoolScope::current()) {}
    // Gives what it took back to its pool.
    ~MemoryBudget();
    // A moved budget keeps what was taken; the one it came from has nothing left to give back.
    MemoryBudget(MemoryBudget &&other) noexcept;
    MemoryBudget &operator=(MemoryBudget &&other) noexcept;
    MemoryBudget(const MemoryBudget &) = delete;
    MemoryBudget &operator=(const MemoryBudget &) = delete;

    // Takes bytes; false (and nothing taken) when fewer are left.
    bool take(qint64 bytes);
    qint64 limit() const { return m_limit; }
    qint64 used() const { return m_used; }

    // "it needs more memory than the 1 GiB one document may take (detail)", or the pool's limit
    // when the pool refused.
    QString refusal(const QString &detail) const;

    // "1 GiB", "512 MiB", "100 KiB", "12 bytes": a size for a message.
    static QString sizeText(qint64 bytes);

private:
    qint64 m_limit;
    qint64 m_used = 0;
    MemoryPool *m_pool = nullptr;
    bool m_poolRefused = false;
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
