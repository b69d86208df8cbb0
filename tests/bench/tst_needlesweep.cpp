// SPDX-License-Identifier: GPL-3.0-or-later
// The needle's path, step by step, with a host that records every position.
#include "bench/needlesweep.h"

#include <QTest>

#include <functional>
#include <vector>

namespace
{
// Records a needle sweep so that its path can be compared offset by offset. A test fills a
// BenchState, hands it with this host to needle::sweep(), then checks the offsets noted at the
// waits and where the needle ends; left = 250 is the scale's zero. A callback set in onStep runs
// inside a wait, so it can change the state while the sweep is under way.
struct RecordingHost : NeedleHost {
    int left = 250;
    std::vector<int> steps; // offsets shown during each wait
    std::function<void(int)> onStep;
    int needleLeft() const override { return left; }
    void setNeedleLeft(int l) override { left = l; }
    void waitStep() override
    {
        // Stored before onStep runs, so the count passed on starts at 1 and belongs to this
        // offset.
        steps.push_back(left - 250);
        if (onStep)
            onStep(int(steps.size()));
    }
};

// Includes `to` when the steps land on it; step must not be 0, or x would never advance.
std::vector<int> range(int from, int to, int step)
{
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}
} // namespace

Q_DECLARE_METATYPE(std::vector<int>)

class TestNeedleSweep : public QObject
{
    Q_OBJECT
private slots:
    void rise_data();
    void rise();
    void fall_data();
    void fall();
    void nestedOpeningDuringRiseEndsAtZero();
    void nestedChangeOfDeflectionIsReRead();
};

void TestNeedleSweep::rise_data()
{
    QTest::addColumn<int>("deflection");
    QTest::addColumn<std::vector<int>>("expected");
    // The rise waits once past its target: 67 ends at 68, and 100, itself a multiple of 4, at 104.
    // The last move back to the target has no wait after it, so only host.left shows it.
    QTest::newRow("67") << 67 << range(0, 68, 4);
    QTest::newRow("100") << 100 << range(0, 104, 4);
    QTest::newRow("full scale") << 200 << range(0, 204, 4);
    QTest::newRow("zero") << 0 << std::vector<int>{0, 4};
    QTest::newRow("18") << 18 << range(0, 20, 4);
}

void TestNeedleSweep::rise()
{
    QFETCH(int, deflection);
    QFETCH(std::vector<int>, expected);
    BenchState s;
    s.switch_on = 1;
    s.deflection = deflection;
    RecordingHost host;
    needle::sweep(s, host);
    QCOMPARE(host.steps, expected);
    QCOMPARE(host.left, 250 + deflection);
}

void TestNeedleSweep::fall_data()
{
    QTest::addColumn<int>("deflection");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("67") << 67 << range(67, -1, -4);
    QTest::newRow("100") << 100 << range(100, -4, -4);
    QTest::newRow("full scale") << 200 << range(200, -4, -4);
    QTest::newRow("zero") << 0 << std::vector<int>{0, -4};
}

void TestNeedleSweep::fall()
{
    QFETCH(int, deflection);
    QFETCH(std::vector<int>, expected);
    BenchState s;
    s.switch_on = 0;
    s.deflection = deflection;
    RecordingHost host;
    // Where a finished rise leaves the needle.
    host.left = 250 + deflection;
    needle::sweep(s, host);
    QCOMPARE(host.steps, expected);
    QCOMPARE(host.left, 250);
}

void TestNeedleSweep::nestedOpeningDuringRiseEndsAtZero()
{
    // A handler that opens the switch mid-rise makes the rise's own fall follow.
    BenchState s;
    s.switch_on = 1;
    s.deflection = 100;
    RecordingHost host;
    host.onStep = [&](int n) {
        // The fifth wait shows offset 16; a fall from there or from 100 passes 0 and waits last at
        // -4.
        if (n == 5)
            s.switch_on = 0;
    };
    needle::sweep(s, host);
    QCOMPARE(host.left, 250);
    QCOMPARE(host.steps.back(), -4);
}

void TestNeedleSweep::nestedChangeOfDeflectionIsReRead()
{
    BenchState s;
    s.switch_on = 1;
    s.deflection = 200;
    RecordingHost host;
    host.onStep = [&](int n) {
        // The third wait shows 8; with the target now 10, the next step, 12, is already past it.
        if (n == 3)
            s.deflection = 10;
    };
    needle::sweep(s, host);
    QCOMPARE(host.steps, (std::vector<int>{0, 4, 8, 12}));
    QCOMPARE(host.left, 260);
}

QTEST_APPLESS_MAIN(TestNeedleSweep)
#include "tst_needlesweep.moc"
