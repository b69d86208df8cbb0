// SPDX-License-Identifier: GPL-3.0-or-later
// Fast real input on Xvfb, sent with xdotool: clicks that land while a sweep
// holds input are each acted on, in order, where they were made, and the
// sweep that such a click starts is drawn step by step.
#include "xsession.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace
{
// Clear of every control: the pointer goes there once the clicks are made.
constexpr QPoint kAway{8 + 380, 8 + 200};

// Where the needle was seen, in the order seen, each place once per stay.
struct Path {
    QList<int> lefts;
    int last() const { return lefts.isEmpty() ? -1 : lefts.last(); }
    int lastIndexOf(int left) const { return int(lefts.lastIndexOf(left)); }
    // Places strictly between lo and hi seen after index `from`.
    int between(qsizetype from, int lo, int hi) const
    {
        int n = 0;
        for (qsizetype i = from + 1; i < lefts.size(); ++i)
            n += lefts[i] > lo && lefts[i] < hi ? 1 : 0;
        return n;
    }
    QByteArray text() const
    {
        QByteArray s;
        for (int l : lefts)
            s += QByteArray::number(l) + ' ';
        return s;
    }
};

// xdotool's arguments for `count` clicks at one place, `gapMs` from one to
// the next; nothing waits after the last (xdotool's own click delay would).
QStringList clicks(QPoint at, int count, int gapMs)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            args << QStringLiteral("sleep") << QString::number(gapMs / 1000.0);
        args << QStringLiteral("click") << QStringLiteral("--delay") << QStringLiteral("0")
             << QStringLiteral("1");
    }
    return args;
}

QStringList moveTo(QPoint at)
{
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
}
} // namespace

class TestX11Input : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void twoClicksOnTheSwitch();
    void twoClicksOnAKeyWithTheCircuitClosed();
    void burstThenClose();
    void replayedRiseIsDrawn();

private:
    QImage client(const QRect &area) const { return m_x->probe.grab(m_app->at(area)); }
    int needleComesToRest(int left, int timeoutMs = 10000) const
    {
        return waitForNeedleAt(m_x->probe, m_rest, m_app->at(form::kNeedleBand), left, timeoutMs);
    }
    // Runs xdotool with `args` and follows the needle on the screen meanwhile,
    // until xdotool is done and the needle has stood still for a while.
    Path follow(const QStringList &args);
    int redWidth(const QRect &area) const { return ::redWidth(client(area)); }

    std::unique_ptr<XSession> m_x;
    std::unique_ptr<VoltlabProcess> m_app;
    NeedleShape m_rest;
};

void TestX11Input::initTestCase()
{
    START_X_SESSION_FOR_CASE(m_x, TestXServer::Kind::Xvfb);
}

// Each test has a program of its own, on the bench with the switch open.
void TestX11Input::init()
{
    m_app = std::make_unique<VoltlabProcess>(m_x->env);
    VERIFY_DONE(m_app->open());
    QVERIFY(m_app->click(form::kExperimentButton));
    QTRY_VERIFY(redWidth(form::kResistance1) > 0);
    m_rest = waitForRestingNeedle(m_x->probe, m_app->at(form::kNeedleBand), 10000);
    QVERIFY2(m_rest.valid(), "no needle at 0 V");
}

void TestX11Input::cleanup()
{
    m_app.reset();
}

void TestX11Input::cleanupTestCase()
{
    m_app.reset();
    m_x.reset();
}

Path TestX11Input::follow(const QStringList &args)
{
    Path path;
    QProcess tool;
    tool.setProcessEnvironment(m_x->env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForStarted(10000))
        return path;
    const QRect band = m_app->at(form::kNeedleBand);
    QElapsedTimer all, still;
    all.start();
    still.start();
    while (all.elapsed() < 10000) {
        const int left = needleLeft(m_rest, m_x->probe.grab(band));
        if (left >= 0 && left != path.last()) {
            path.lefts.append(left);
            still.restart();
        }
        const bool toolDone = tool.state() == QProcess::NotRunning || tool.waitForFinished(0);
        if (toolDone && still.elapsed() > 500)
            break;
    }
    tool.waitForFinished(5000);
    return path;
}

// The first click closes the switch and starts the rise; the second lands
// during it, and its release is replayed after the pointer has gone away.
void TestX11Input::twoClicksOnTheSwitch()
{
    KeepScreenOnFailure keep{m_x->probe};
    const int top = form::kNeedleBase + 100;
    const Path path = follow(clicks(m_app->at(form::kSwitch), 2, 30) + moveTo(m_app->at(kAway)));
    QVERIFY2(path.lefts.contains(top), "the first click did not close the switch: " + path.text());
    QCOMPARE(needleComesToRest(form::kNeedleBase, 3000), form::kNeedleBase);
    // And it stays open: nothing was left over to close it again.
    QTest::qWait(300);
    QCOMPARE(needleComesToRest(form::kNeedleBase, 1000), form::kNeedleBase);
    // The fall that the replayed click started was drawn on its way down.
    QVERIFY2(path.between(path.lastIndexOf(top), form::kNeedleBase, top) >= 3,
             "the fall was not drawn step by step: " + path.text());
}

// With the circuit closed, a click on key 4 of the first box plugs it (R1 = 5)
// and sweeps the needle down; the second click, held meanwhile, unplugs it.
void TestX11Input::twoClicksOnAKeyWithTheCircuitClosed()
{
    KeepScreenOnFailure keep{m_x->probe};
    const int width10 = redWidth(form::kResistance1);
    QVERIFY(m_app->click(form::kSwitch));
    QCOMPARE(needleComesToRest(form::kNeedleBase + 100), form::kNeedleBase + 100);

    const Path path =
        follow(clicks(m_app->at(form::keyBox(1, 4)), 2, 30) + moveTo(m_app->at(kAway)));
    QCOMPARE(path.last(), form::kNeedleBase);
    QTRY_COMPARE(redWidth(form::kResistance1), width10);
    // The key is out again: closing the circuit gives the full 5 V of R1 = 10.
    QVERIFY(m_app->click(form::kSwitch));
    QCOMPARE(needleComesToRest(form::kNeedleBase + 100), form::kNeedleBase + 100);
}

// Clicks faster than the sweeps they start, then "Закрыть": the program ends.
void TestX11Input::burstThenClose()
{
    KeepScreenOnFailure keep{m_x->probe};
    QStringList args = clicks(m_app->at(form::kSwitch), 7, 15);
    args += clicks(m_app->at(form::kCloseButton), 1, 0);
    QCOMPARE(runTool(QStringLiteral("xdotool"), args, m_x->env), 0);
    QVERIFY2(m_app->waitForExit(5000), "\"Закрыть\" was not acted on");
    QVERIFY(m_app->exitedNormally());
    QCOMPARE(m_app->exitCode(), 0);
}

// A key click with the circuit closed starts a fall; a switch click held
// during it is replayed afterwards and starts a rise, which is seen on the way.
void TestX11Input::replayedRiseIsDrawn()
{
    KeepScreenOnFailure keep{m_x->probe};
    QVERIFY(m_app->click(form::kSwitch));
    QCOMPARE(needleComesToRest(form::kNeedleBase + 100), form::kNeedleBase + 100);

    QStringList args = clicks(m_app->at(form::keyBox(1, 4)), 1, 0);
    args << QStringLiteral("sleep") << QStringLiteral("0.03");
    args += clicks(m_app->at(form::kSwitch), 1, 0) + moveTo(m_app->at(kAway));
    const Path path = follow(args);
    // R1 = 5 of 15: 67 px.
    const int top = form::kNeedleBase + 67;
    QCOMPARE(path.last(), top);
    const qsizetype trough = path.lastIndexOf(form::kNeedleBase);
    QVERIFY2(trough >= 0, "the key click did not open the circuit: " + path.text());
    QVERIFY2(path.between(trough, form::kNeedleBase, top) >= 3,
             "the rise was not drawn step by step: " + path.text());
}

QTEST_GUILESS_MAIN(TestX11Input)
#include "tst_x11input.moc"
