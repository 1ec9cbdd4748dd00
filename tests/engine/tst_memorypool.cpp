// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MemoryBudget.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orv::engine;

class TestMemoryPool : public QObject
{
    Q_OBJECT

private slots:
    void budgetsTakeFromThePoolOfTheirThread();
    void aDocumentRefusedForWantOfMemoryRunsAlone();
};

void TestMemoryPool::budgetsTakeFromThePoolOfTheirThread()
{
    MemoryPool pool(1000);
    {
        const MemoryPoolScope scope(pool);
        MemoryBudget first(800);
        QVERIFY(first.take(600));
        MemoryBudget second(800);
        QVERIFY(!second.take(500)); // its own limit allows it, the pool does not
        QVERIFY(MemoryPool::refusedOnThisThread());
        QVERIFY(second.refusal(QStringLiteral("x")).contains(QStringLiteral("the documents checked at once")));
        QVERIFY(second.take(400));
        QCOMPARE(pool.used(), 1000);
        // Moved with its document, a budget gives its memory back once.
        MemoryBudget moved(std::move(first));
        QCOMPARE(pool.used(), 1000);
    }
    QCOMPARE(pool.used(), 0);
    QCOMPARE(pool.peak(), 1000);
    // Without a scope a budget is held to its own limit only.
    MemoryBudget alone(100);
    QVERIFY(alone.take(100));
    QCOMPARE(pool.used(), 0);
    MemoryPool::resetRefusedOnThisThread();
}

void TestMemoryPool::aDocumentRefusedForWantOfMemoryRunsAlone()
{
    // Two documents that need 70% each: the second is refused while the first holds its memory,
    // waits, and gets all of it once the first is done; a third one that comes meanwhile waits until
    // the second is done. The pool never holds more than its limit.
    MemoryPool pool(1000);
    std::atomic<int> step{0};
    std::atomic<bool> secondTook{false};
    std::atomic<bool> thirdBegan{false};
    std::thread first([&] {
        const MemoryPoolScope scope(pool);
        pool.begin();
        {
            MemoryBudget budget;
            QVERIFY(budget.take(700));
            step = 1;
            while (step < 2)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QVERIFY(!secondTook); // still waiting for this one
        }
        pool.end();
    });
    std::thread second([&] {
        const MemoryPoolScope scope(pool);
        while (step < 1)
            std::this_thread::yield();
        pool.begin();
        {
            MemoryBudget budget;
            QVERIFY(!budget.take(700));
        }
        QVERIFY(MemoryPool::refusedOnThisThread());
        step = 2;
        pool.runAlone();
        {
            MemoryBudget budget;
            QVERIFY(budget.take(700));
            secondTook = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QVERIFY(!thirdBegan);
        }
        pool.end();
    });
    std::thread third([&] {
        while (pool.waitingToRunAlone() == 0)
            std::this_thread::yield();
        pool.begin();
        thirdBegan = true;
        QVERIFY(secondTook);
        pool.end();
    });
    first.join();
    second.join();
    third.join();
    QVERIFY(thirdBegan);
    QCOMPARE(pool.used(), 0);
    QCOMPARE(pool.peak(), 700);
}

QTEST_GUILESS_MAIN(TestMemoryPool)
#include "tst_memorypool.moc"
