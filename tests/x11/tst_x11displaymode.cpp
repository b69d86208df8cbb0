// SPDX-License-Identifier: GPL-3.0-or-later
// The XRandR display-mode layer against Xorg's dummy driver, checked through a
// connection of the test's own and the xrandr tool.
#include "ahead/aheadjobs.h"
#include "display/displayguardian.h"
#include "display/x11displaymode.h"
#include "xsession.h"

#include <QRegularExpression>
#include <QTest>

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <new>
#include <sys/wait.h>
#include <unistd.h>

// Every allocation of the test program, C's and C++'s, Xlib's included, goes
// through here: once set, an address-space limit (ulimit -v) is reached after
// this many more, and every one after that fails; -1 for no limit.
namespace
{
std::atomic<long> g_allocationsLeft{-1};
} // namespace

// The sanitizers bring an allocator of their own.
#ifndef __SANITIZE_ADDRESS__
namespace
{
bool allocationFails()
{
    return g_allocationsLeft.load(std::memory_order_relaxed) >= 0 && g_allocationsLeft-- <= 0;
}
} // namespace

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);

void *malloc(std::size_t size)
{
    return allocationFails() ? nullptr : __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size)
{
    return allocationFails() ? nullptr : __libc_calloc(count, size);
}
void *realloc(void *p, std::size_t size)
{
    return allocationFails() ? nullptr : __libc_realloc(p, size);
}
}
#endif

namespace
{
// xdpyinfo's "resolution: 96x96 dots per inch", from a connection opened now.
QString resolutionLine(const QProcessEnvironment &env)
{
    QByteArray out;
    // A failed run and output without the line both come back as an empty string, so a caller has
    // to rule out empty before comparing two results.
    if (runTool(QStringLiteral("xdpyinfo"), {}, env, &out) != 0)
        return {};
    static const QRegularExpression re(QStringLiteral("resolution:\\s+(\\S+) dots per inch"));
    return re.match(QString::fromLocal8Bit(out)).captured(1);
}

// Sizes come in the order printed, and one offered at two refresh rates can appear twice. The exit
// status is not looked at: a failed run shows up as a list lacking the sizes the caller expects.
QStringList xrandrModeSizes(const QProcessEnvironment &env)
{
    QByteArray out;
    runTool(QStringLiteral("xrandr"), {QStringLiteral("--query")}, env, &out);
    QStringList sizes;
    // Leading blanks tell mode lines from the screen and output headings, which start in the first
    // column. The \S* swallows a name's suffix, so "  1280x1024_75  75.00" yields 1280x1024.
    static const QRegularExpression modeLine(QStringLiteral("^\\s+(\\d+x\\d+)\\S*\\s"));
    for (const QString &line : QString::fromLocal8Bit(out).split(QLatin1Char('\n'))) {
        const auto m = modeLine.match(line);
        if (m.hasMatch())
            sizes << m.captured(1);
    }
    return sizes;
}
} // namespace

class TestX11DisplayMode : public QObject
{
    Q_OBJECT
private slots:
    void changesModeAndBack_data();
    void changesModeAndBack();
    void displayAlreadyAtTargetIsLeftAlone();
    void displayWithoutTheModeRunsOnUnchanged();
    void singleFixedModeIsLeftAlone();
    void runningOutInTheChangeLeavesNothing();
    void unreachableDisplayGivesNoObject();
};

void TestX11DisplayMode::changesModeAndBack_data()
{
    QTest::addColumn<QString>("startMode");
    QTest::addColumn<QString>("smallMode");
    QTest::addColumn<bool>("ahead");
    // Both sizes exist at 60 and 75 Hz: the change must keep the refresh rate.
    // Made ahead (as the program does while its window is built), the change
    // is the same, and the size found stays the teacher's throughout.
    for (bool ahead : {false, true}) {
        const char *how = ahead ? ", made ahead" : "";
        QTest::addRow("60 Hz%s", how) << "1280x1024"
                                      << "1024x768" << ahead;
        QTest::addRow("75 Hz%s", how) << "1280x1024_75"
                                      << "1024x768_75" << ahead;
    }
}

void TestX11DisplayMode::changesModeAndBack()
{
    QFETCH(QString, startMode);
    QFETCH(QString, smallMode);
    QFETCH(bool, ahead);
    START_X_SESSION(TestXServer::Kind::Dummy);
    const ScreenMode initial = probe.mode();
    QVERIFY2(initial.valid, qPrintable(server.log()));
    QCOMPARE(initial.modeName, QStringLiteral("1280x1024"));
    if (startMode != initial.modeName)
        QVERIFY(xrandrSetMode(env, initial.outputName, startMode));
    const ScreenMode start = probe.mode();
    QCOMPARE(start.modeName, startMode);
    const QString dpi = resolutionLine(env);
    QVERIFY(!dpi.isEmpty());

    // One object for the change and the way back, as the program has.
    AheadJobs jobs;
    auto display = X11DisplayMode::open(server.displayName().constData());
    QVERIFY(display);
    if (ahead) {
        display->changeAhead(jobs, 1024, 768);
        // Any call waits for the change made ahead.
        QCOMPARE(display->outputGeometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    }
    QCOMPARE(display->foundWidth(), 1280);
    QCOMPARE(display->foundHeight(), 1024);

    display->enterLabMode(1024, 768);
    QCOMPARE(display->outputGeometry(), QRect(0, 0, 1024, 768));
    QCOMPARE(display->foundWidth(), 1280);
    QCOMPARE(display->foundHeight(), 1024);
    const ScreenMode small = probe.mode();
    QCOMPARE(small.crtc, QSize(1024, 768));
    QCOMPARE(small.screen, QSize(1024, 768)); // no panning area left around it
    QCOMPARE(small.modeName, smallMode);
    QVERIFY2(
        qAbs(small.refresh - start.refresh) < 0.5,
        qPrintable(QStringLiteral("%1 Hz became %2 Hz").arg(start.refresh).arg(small.refresh)));
    QCOMPARE(small.depth, start.depth);
    QCOMPARE(xrandrCurrentSize(env), QSize(1024, 768));
    QCOMPARE(resolutionLine(env), dpi);

    display->putBackTeachers();
    QCOMPARE(display->outputGeometry(), QRect(0, 0, 1280, 1024));
    const ScreenMode back = probe.mode();
    QCOMPARE(back.crtc, QSize(1280, 1024));
    QCOMPARE(back.screen, QSize(1280, 1024));
    QCOMPARE(back.modeName, startMode);
    QCOMPARE(back.depth, start.depth);
    QCOMPARE(xrandrCurrentSize(env), QSize(1280, 1024));
    QCOMPARE(resolutionLine(env), dpi);
}

void TestX11DisplayMode::displayAlreadyAtTargetIsLeftAlone()
{
    START_X_SESSION(TestXServer::Kind::Dummy);
    QVERIFY(xrandrSetMode(env, probe.mode().outputName, QStringLiteral("1024x768")));
    const ScreenMode modeBefore = probe.mode();
    QCOMPARE(modeBefore.crtc, QSize(1024, 768));

    auto display = X11DisplayMode::open(server.displayName().constData());
    QVERIFY(display);
    QCOMPARE(display->foundWidth(), 1024);
    QCOMPARE(display->foundHeight(), 768);
    display->enterLabMode(1024, 768);
    display->putBackTeachers();

    const ScreenMode after = probe.mode();
    // Any mode set, even to the mode already shown, moves the CRTC's timestamp.
    QCOMPARE(after.crtcTimestamp, modeBefore.crtcTimestamp);
    QCOMPARE(after.modeName, modeBefore.modeName);
    QCOMPARE(after.screen, modeBefore.screen);
}

void TestX11DisplayMode::displayWithoutTheModeRunsOnUnchanged()
{
    START_X_SESSION(TestXServer::Kind::DummyWithout1024x768);
    const QStringList sizes = xrandrModeSizes(env);
    QVERIFY2(sizes.contains(QStringLiteral("1280x1024")) &&
                 sizes.contains(QStringLiteral("800x600")) &&
                 !sizes.contains(QStringLiteral("1024x768")),
             qPrintable(sizes.join(QLatin1Char(' '))));
    const ScreenMode modeBefore = probe.mode();
    QCOMPARE(modeBefore.crtc, QSize(1280, 1024));

    auto display = X11DisplayMode::open(server.displayName().constData());
    QVERIFY(display);
    display->enterLabMode(1024, 768);
    QCOMPARE(display->outputGeometry(), QRect(0, 0, 1280, 1024));
    QCOMPARE(display->foundWidth(), 1280);
    const ScreenMode after = probe.mode();
    QCOMPARE(after.crtcTimestamp, modeBefore.crtcTimestamp);
    QCOMPARE(after.screen, QSize(1280, 1024));
    QCOMPARE(xrandrCurrentSize(env), QSize(1280, 1024));

    // The refused change left the connection fit for a mode the display has.
    display->enterLabMode(800, 600);
    QCOMPARE(probe.mode().crtc, QSize(800, 600));
    display->putBackTeachers();
    QCOMPARE(probe.mode().crtc, QSize(1280, 1024));
    QCOMPARE(probe.mode().screen, QSize(1280, 1024));
}

void TestX11DisplayMode::singleFixedModeIsLeftAlone()
{
    START_X_SESSION(TestXServer::Kind::Xvfb);
    const ScreenMode modeBefore = probe.mode();
    auto display = X11DisplayMode::open(server.displayName().constData());
    if (!display)
        QSKIP("this Xvfb has no RandR 1.3");
    display->enterLabMode(1024, 768);
    QCOMPARE(display->outputGeometry().size(), QSize(1280, 1024));
    QCOMPARE(display->foundWidth(), 1280);
    QCOMPARE(probe.mode().crtcTimestamp, modeBefore.crtcTimestamp);
    QCOMPARE(probe.mode().screen, QSize(1280, 1024));
}

// A program that runs out of memory while it changes the mode, and ends by
// it in whatever way (an exception, Xlib's I/O error, a crash), leaves the
// display as it found it and no record. Each copy runs out at the next
// allocation of the change, until one makes the whole change and ends with
// the mode changed: its guardian puts it back.
void TestX11DisplayMode::runningOutInTheChangeLeavesNothing()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the sanitizers' allocator takes the place of the one counted here");
#endif
    START_X_SESSION(TestXServer::Kind::Dummy);
    const QByteArray name = server.displayName();
    bool wholeChange = false;
    for (long allocations = 0; !wholeChange; ++allocations) {
        QVERIFY2(allocations < 5000, "the change never finished");
        const pid_t copy = ::fork();
        if (copy == 0) {
            // A crash ends the copy as it ends the program, without Qt Test's
            // report; what Xlib says as it fails is no part of the test's log.
            for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
                ::signal(sig, SIG_DFL);
            if (const int null = ::open("/dev/null", O_WRONLY); null >= 0)
                ::dup2(null, STDERR_FILENO);
            DisplayGuardian::start();
            auto display = X11DisplayMode::open(name.constData());
            if (!display)
                ::_exit(2);
            XSetIOErrorHandler([](Display *) -> int { ::_exit(4); });
            g_allocationsLeft = allocations;
            try {
                display->enterLabMode(1024, 768);
            } catch (const std::bad_alloc &) {
                ::_exit(3);
            }
            ::_exit(g_allocationsLeft >= 0 ? 0 : 5);
        }
        QVERIFY(copy > 0);
        // Out of memory inside xcb a request can be lost and its reply waited
        // for ever: a copy stuck so is ended as a stuck program is.
        int status = 0;
        if (!QTest::qWaitFor([&] { return ::waitpid(copy, &status, WNOHANG) == copy; }, 5000)) {
            ::kill(copy, SIGKILL);
            QCOMPARE(::waitpid(copy, &status, 0), copy);
        }
        QVERIFY2(!WIFEXITED(status) || WEXITSTATUS(status) != 2, "the copy could not connect");
        wholeChange = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const QString where =
            wholeChange ? QStringLiteral("after the whole change")
                        : QStringLiteral("out of memory from allocation %1 on (%2 %3)")
                              .arg(allocations)
                              .arg(WIFEXITED(status) ? "exit" : "signal")
                              .arg(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        // The guardian may still be at work.
        const bool clean = QTest::qWaitFor(
            [&] { return !hasModeRecord(env) && xrandrQuery(env) == before; }, 5000);
        QVERIFY2(clean, qPrintable(QStringLiteral("%1, %2 %3")
                                       .arg(hasModeRecord(env) ? "record left" : "no record")
                                       .arg(xrandrQuery(env) == before ? "and the mode back"
                                                                       : "and the mode changed")
                                       .arg(where)));
        if (wholeChange)
            qInfo("ran out at each of the change's %ld allocations", allocations);
    }
}

void TestX11DisplayMode::unreachableDisplayGivesNoObject()
{
    const DisplayClaim nobody(DisplayClaim::Kind::Dead);
    QVERIFY(nobody.number() > 0);
    QVERIFY(!X11DisplayMode::open(nobody.displayName().toLatin1().constData()));
}

// The guiless main makes no GUI application, so the test itself can start without a display.
QTEST_GUILESS_MAIN(TestX11DisplayMode)
#include "tst_x11displaymode.moc"
