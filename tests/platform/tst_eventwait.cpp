// SPDX-License-Identifier: GPL-3.0-or-later
// The needle's step wait: the tick clock says how long until it reads a tick,
// and the event loop sleeps that long unless something comes in first.
#include "platform/eventwait.h"
#include "platform/tickclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

class TestEventWait : public QObject
{
    Q_OBJECT
private slots:
    void timeUntilATickAgreesWithTheClock();
    void sleepsUntilTheTimeout();
    void anEventEndsTheWaitEarly();
    void zeroTimeoutHandlesWhatWaitsAndReturns();
    void aStaleExpiryDoesNotCutTheNextWaitShort();
};

// Whatever the timing between the calls: while time is said to be left the
// clock had not reached the tick, and once none is left it has.
void TestEventWait::timeUntilATickAgreesWithTheClock()
{
    SteadyTickClock clock;
    const std::int64_t tick = clock.ms() + 3;
    QVERIFY(clock.timeUntil(tick) <= 3ms);
    QCOMPARE(clock.timeUntil(tick - 10), std::chrono::nanoseconds::zero());
    QVERIFY(clock.timeUntil(clock.ms() + 1000) > 900ms);
    int looks = 0;
    for (;;) {
        const std::int64_t before = clock.ms();
        const std::chrono::nanoseconds left = clock.timeUntil(tick);
        const std::int64_t after = clock.ms();
        ++looks;
        if (left > 0ns) {
            QVERIFY(before < tick);
            QVERIFY(left <= 3ms);
        } else {
            QVERIFY(after >= tick);
            break;
        }
    }
    QVERIFY(looks > 1);
}

void TestEventWait::sleepsUntilTheTimeout()
{
    EventLoopWait wait;
    QElapsedTimer t;
    t.start();
    while (wait.timeoutsSeen() == 0 && t.elapsed() < 5000)
        wait.waitFor(1500us);
    QCOMPARE(wait.timeoutsSeen(), 1);
    QVERIFY(t.nsecsElapsed() >= 1'500'000);
}

void TestEventWait::anEventEndsTheWaitEarly()
{
    EventLoopWait wait;
    bool handled = false;
    QTimer::singleShot(0, this, [&] { handled = true; });
    QElapsedTimer t;
    t.start();
    while (!handled && t.elapsed() < 5000)
        wait.waitFor(10s);
    QVERIFY(handled);
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(wait.timeoutsSeen(), 0);
}

void TestEventWait::zeroTimeoutHandlesWhatWaitsAndReturns()
{
    EventLoopWait wait;
    bool handled = false;
    QMetaObject::invokeMethod(
        this, [&] { handled = true; }, Qt::QueuedConnection);
    wait.waitFor(0ns);
    QVERIFY(handled);
    QCOMPARE(wait.timeoutsSeen(), 0);
}

// A wait that an event ended leaves its timer running; the next wait must
// sleep its own time, not wake at the old expiry.
void TestEventWait::aStaleExpiryDoesNotCutTheNextWaitShort()
{
    EventLoopWait wait;
    bool handled = false;
    QMetaObject::invokeMethod(
        this, [&] { handled = true; }, Qt::QueuedConnection);
    wait.waitFor(1ms);
    QVERIFY(handled);
    std::this_thread::sleep_for(5ms); // the old timer expires meanwhile
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && t.nsecsElapsed() < 30'000'000 && wait.timeoutsSeen() == 0)
        wait.waitFor(30ms);
    QCOMPARE(wait.timeoutsSeen(), 1);
    QVERIFY(t.nsecsElapsed() >= 30'000'000);
}

QTEST_GUILESS_MAIN(TestEventWait)
#include "tst_eventwait.moc"
