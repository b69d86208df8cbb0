// SPDX-License-Identifier: GPL-3.0-or-later
// The needle's sweep as the X server sees it: every step reaches the screen,
// one repaint of the needle each, 2 ms apart on the server's clock, and a
// click made during the sweep waits for its end. The server reports each
// drawing into the window (DAMAGE) with its time, so no frame can be missed
// the way a probe taking screenshots would miss some.
#include "damagelog.h"
#include "xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>

namespace
{

// The needle is 10 × 42 at client (8 + Left, 73); a step of 4 px repaints
// the old and the new place, 14 × 42, and nothing else.
constexpr int kNeedleY = form::kNeedleTop;
QRect stepBox(int fromLeft, int toLeft)
{
    const int x = 8 + std::min(fromLeft, toLeft);
    return {x, kNeedleY, std::abs(toLeft - fromLeft) + 10, 42};
}

// What a full-scale sweep repaints, step by step: up from 250 to the
// overshoot at 454 and back to 450; or down from 450 to -4 below zero and
// back to 250. The first step stands where the needle already is.
QList<QRect> fullScale(bool up)
{
    QList<QRect> boxes;
    const int from = up ? 250 : 450;
    const int step = up ? 4 : -4;
    int at = from;
    for (int n = 1; n <= 51; ++n, at += step)
        boxes.append(stepBox(at, at + step));
    boxes.append(stepBox(at, up ? 450 : 250));
    return boxes;
}

// The repaints that fall on the needle's rows only: the bench redrawn on a
// click covers much more.
QList<Frame> needleFrames(const QList<Frame> &all)
{
    QList<Frame> out;
    const QRect band(8 + 250 - 8, kNeedleY, 200 + 8 + 8 + 10, 42);
    for (const Frame &f : all)
        if (band.contains(f.box))
            out.append(f);
    return out;
}

QByteArray describe(const QList<Frame> &frames)
{
    QByteArray s;
    for (const Frame &f : frames)
        s += QByteArray::number(f.box.x()) + '+' + QByteArray::number(f.box.width()) + '@' +
             QByteArray::number(f.time % 100000) + ' ';
    return s;
}

// Each thread of a process by id, with how often it has been switched to: a
// thread that sleeps waiting for work is switched to only when work comes.
QMap<QString, long> threadWakeUps(qint64 pid)
{
    QMap<QString, long> out;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &id : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + QLatin1Char('/') + id + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        long n = 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                n += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        out.insert(id, n);
    }
    return out;
}

// xdotool's arguments for two clicks there, 30 ms apart; --delay 0, or
// xdotool would wait after each.
QStringList twoClicks(QPoint at)
{
    const QStringList click{QStringLiteral("click"), QStringLiteral("--delay"), QStringLiteral("0"),
                            QStringLiteral("1")};
    return QStringList{QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y())} +
           click + QStringList{QStringLiteral("sleep"), QStringLiteral("0.03")} + click;
}

unsigned long medianGap(const QList<Frame> &frames)
{
    std::vector<unsigned long> gaps;
    for (qsizetype i = 1; i < frames.size(); ++i)
        gaps.push_back(frames[i].time - frames[i - 1].time);
    std::sort(gaps.begin(), gaps.end());
    return gaps.empty() ? 0 : gaps[gaps.size() / 2];
}
} // namespace

class TestX11Sweep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyStepDrawnAndAClickHeld();

    void theWaitSleeps();
    void aSweepWakesNoDrawingThread();

private:
    // The program on the bench with task 3 chosen and the switch open.
    void startAtFullScale(VoltlabProcess &app, NeedleShape *rest);

    std::unique_ptr<XSession> m_x;
};

void TestX11Sweep::initTestCase()
{
    START_X_SESSION_FOR_CASE(m_x, TestXServer::Kind::Xvfb);
}

void TestX11Sweep::cleanupTestCase()
{
    m_x.reset();
}

void TestX11Sweep::startAtFullScale(VoltlabProcess &app, NeedleShape *rest)
{
    VERIFY_DONE(app.open());
    QVERIFY(app.click(form::kExperimentButton));
    QVERIFY(app.click(form::taskButton(3)));
    *rest = waitForRestingNeedle(m_x->probe, app.at(form::kNeedleBand), 10000);
    QVERIFY2(rest->valid(), "no needle at 0 V");
}

// Task 3 puts the needle's full 200 px under the meter: 52 steps. The switch
// is clicked twice, 30 ms apart: the second click comes during the rise and
// is acted on only after it, so the rise is drawn whole before the fall that
// the second click starts.
void TestX11Sweep::everyStepDrawnAndAClickHeld()
{
    const QProcessEnvironment env = m_x->env;
    KeepScreenOnFailure keep{m_x->probe};
    // A loaded machine may start xdotool's second click too late to fall
    // inside the sweep; then the run proves nothing about holding, and goes again.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        VoltlabProcess app(env);
        NeedleShape rest;
        startAtFullScale(app, &rest);
        if (QTest::currentTestFailed())
            return;

        DamageLog log(m_x->server.displayName(), app.window());
        QVERIFY2(log.isOpen(), "the X server has no DAMAGE");
        const QStringList args = twoClicks(app.at(form::kSwitch));
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), args);
        QVERIFY(tool.waitForStarted(10000));
        unsigned long clickedBy = 0; // the second click was made by then
        QElapsedTimer all, quiet;
        all.start();
        quiet.start();
        while (all.elapsed() < 15000) {
            const qsizetype before = log.frames.size();
            log.read(5);
            if (log.frames.size() != before)
                quiet.restart();
            if (!clickedBy && (tool.state() == QProcess::NotRunning || tool.waitForFinished(0)))
                clickedBy = log.serverNow();
            if (clickedBy && quiet.elapsed() > 700)
                break;
        }
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(clickedBy != 0);

        const QList<Frame> frames = needleFrames(log.frames);
        QVERIFY2(frames.size() >= 52, "the rise was not drawn step by step: " + describe(frames));
        const QList<Frame> rise = frames.mid(0, 52);
        const QList<Frame> fall = frames.mid(52);
        QList<QRect> riseBoxes, fallBoxes;
        for (const Frame &f : rise)
            riseBoxes.append(f.box);
        for (const Frame &f : fall)
            fallBoxes.append(f.box);
        // 52 of 52 steps up, each on its own, and nothing of the fall among them.
        QVERIFY2(riseBoxes == fullScale(true), "rise: " + describe(frames));
        // The held click, replayed: the whole fall after it.
        QVERIFY2(fallBoxes == fullScale(false), "fall: " + describe(frames));
        // 2 ms apart on the server's clock, as the tick clock spaces them.
        QCOMPARE(medianGap(rise.mid(0, 51)), 2ul);
        QCOMPARE(medianGap(fall.mid(0, 51)), 2ul);
        QCOMPARE(needleLeft(rest, m_x->probe.grab(app.at(form::kNeedleBand))), form::kNeedleBase);
        if (clickedBy < rise.last().time)
            return;
        qInfo("attempt %d: the second click came after the rise (%lu ms), again", attempt,
              clickedBy - rise.last().time);
    }
    QFAIL("the second click never came during the sweep");
}

// Between steps the program sleeps in poll() until the step is due, rather
// than asking again and again whether anything has come in: perf counts the
// polls of its main thread over a whole rise and fall.
void TestX11Sweep::theWaitSleeps()
{
    const QProcessEnvironment env = m_x->env;
    const QStringList events{QStringLiteral("-x,"), QStringLiteral("-e"),
                             QStringLiteral("syscalls:sys_enter_poll,syscalls:sys_enter_ppoll")};
    {
        QByteArray out;
        if (runTool(QStringLiteral("perf"),
                    QStringList{QStringLiteral("stat")} + events +
                        QStringList{QStringLiteral("--"), QStringLiteral("true")},
                    env, &out) != 0)
            QSKIP("perf cannot count system calls here: " + out.left(200));
    }
    KeepScreenOnFailure keep{m_x->probe};
    VoltlabProcess app(env);
    NeedleShape rest;
    startAtFullScale(app, &rest);
    if (QTest::currentTestFailed())
        return;
    DamageLog log(m_x->server.displayName(), app.window());
    QVERIFY(log.isOpen());

    // The main thread's id is the process's.
    QProcess perf;
    perf.setProcessEnvironment(env);
    perf.start(QStringLiteral("perf"),
               QStringList{QStringLiteral("stat")} + events +
                   QStringList{QStringLiteral("-t"), QString::number(app.pid())});
    QVERIFY(perf.waitForStarted(10000));
    QTest::qWait(300); // attached
    // A rise, and the fall that the second click, held meanwhile, starts
    // from the replayed input: a sweep run from inside Qt's delivery of
    // posted events must sleep as well.
    QCOMPARE(runTool(QStringLiteral("xdotool"), twoClicks(app.at(form::kSwitch)), env), 0);
    log.readUntilQuiet();
    ::kill(pid_t(perf.processId()), SIGINT);
    QVERIFY(perf.waitForFinished(10000));
    const QList<Frame> frames = needleFrames(log.frames);
    QVERIFY2(frames.size() == 2 * 52, "not one whole rise and fall: " + describe(frames));

    long polls = 0;
    int counters = 0;
    const QByteArray report = perf.readAllStandardError();
    for (const QByteArray &line : report.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() > 2 && fields[2].startsWith("syscalls:sys_enter_")) {
            bool counted = false;
            polls += fields[0].toLong(&counted);
            if (!counted)
                QSKIP("perf could not count this thread's system calls: " + line);
            ++counters;
        }
    }
    QVERIFY2(counters == 2, report.constData());
    qInfo("%ld polls during the rise and fall", polls);
    // A wait that spins polls some 2000 times a step; a sleeping one a few
    // times: for the repaint, the X server's answers and its own timeout.
    QVERIFY2(polls < 20 * 2 * 52,
             qPrintable(QStringLiteral("%1 polls during the rise and fall").arg(polls)));
}

// Showing the bench, Qt may start threads to spread large drawings over; the
// repaints of a click on the switch and of every step that follows draw on
// the program's own thread and leave those threads asleep.
void TestX11Sweep::aSweepWakesNoDrawingThread()
{
    const QProcessEnvironment env = m_x->env;
    KeepScreenOnFailure keep{m_x->probe};
    VoltlabProcess app(env);
    VERIFY_DONE(app.open());
    const QMap<QString, long> atStart = threadWakeUps(app.pid());
    QVERIFY(app.click(form::kExperimentButton));
    QVERIFY(app.click(form::taskButton(3)));
    const NeedleShape rest = waitForRestingNeedle(m_x->probe, app.at(form::kNeedleBand), 10000);
    QVERIFY2(rest.valid(), "no needle at 0 V");
    const QMap<QString, long> before = threadWakeUps(app.pid());
    QStringList drawing = before.keys();
    for (const QString &id : atStart.keys())
        drawing.removeAll(id);
    if (drawing.isEmpty())
        QSKIP("this Qt started no threads of its own to draw the bench");

    DamageLog log(m_x->server.displayName(), app.window());
    QVERIFY(log.isOpen());
    QVERIFY(app.click(form::kSwitch));
    log.readUntilQuiet();
    QVERIFY2(needleFrames(log.frames).size() == 52, "not one whole rise");
    const QMap<QString, long> after = threadWakeUps(app.pid());
    for (const QString &id : std::as_const(drawing)) {
        // One that Qt ended for idleness is gone, and did no drawing.
        if (!after.contains(id))
            continue;
        QVERIFY2(after.value(id) == before.value(id),
                 qPrintable(QStringLiteral("thread %1 woke %2 times")
                                .arg(id)
                                .arg(after.value(id) - before.value(id))));
    }
}

QTEST_GUILESS_MAIN(TestX11Sweep)
#include "tst_x11sweep.moc"
