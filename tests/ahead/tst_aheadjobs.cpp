// SPDX-License-Identifier: GPL-3.0-or-later
// Work done ahead: in order on a thread of its own, and never waited for
// behind a job the one waiting does not need.
#include "ahead/aheadjobs.h"

#include <QTest>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class TestAheadJobs : public QObject
{
    Q_OBJECT
private slots:
    void runInOrderOnAThreadOfTheirOwn()
    {
        std::mutex lock;
        std::vector<int> order;
        std::vector<std::thread::id> ranOn;
        std::atomic<bool> later{false};
        std::thread::id laterOn;
        AheadJobs jobs;
        for (int i = 0; i < 5; ++i)
            jobs.post([&, i] {
                const std::lock_guard locked(lock);
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
        // Nobody waits: the thread does them all.
        const auto count = [&] {
            const std::lock_guard locked(lock);
            return order.size();
        };
        QTRY_COMPARE(count(), std::size_t(5));
        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
        for (const auto &id : ranOn)
            QVERIFY(id != std::this_thread::get_id());
        // Posted once the thread ran out of work: a thread again.
        jobs.post([&] {
            laterOn = std::this_thread::get_id();
            later = true;
        });
        QTRY_VERIFY(later);
        QVERIFY(laterOn != std::this_thread::get_id());
    }

    void aJobNotReachedRunsForTheOneWaiting()
    {
        std::promise<void> go;
        std::shared_future<void> released = go.get_future().share();
        std::atomic<bool> blockerDone{false};
        std::thread::id ranOn;
        // Made after what its jobs use, so that it ends first: the blocker
        // still runs when the test returns, and is joined before those go.
        AheadJobs jobs;
        jobs.post([&] {
            released.wait();
            blockerDone = true;
        });
        const auto needed = jobs.post([&] { ranOn = std::this_thread::get_id(); });
        // Returns while the thread is still held by the first job.
        jobs.wait(needed);
        QCOMPARE(ranOn, std::this_thread::get_id());
        QVERIFY(!blockerDone);
        go.set_value();
    }

    void aRunningJobIsWaitedFor()
    {
        std::promise<void> started, go;
        std::shared_future<void> released = go.get_future().share();
        std::atomic<bool> done{false};
        AheadJobs jobs;
        const auto ticket = jobs.post([&] {
            started.set_value();
            released.wait();
            done = true;
        });
        started.get_future().wait();
        std::thread releaser([&] { go.set_value(); });
        jobs.wait(ticket);
        QVERIFY(done);
        releaser.join();
        // Waiting again for a job done returns at once.
        jobs.wait(ticket);
    }
};

QTEST_GUILESS_MAIN(TestAheadJobs)
#include "tst_aheadjobs.moc"
