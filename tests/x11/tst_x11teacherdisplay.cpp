// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and the teacher's display around it: changes the teacher
// makes while it runs, a record left by a copy that died, starts it cannot
// make, signals ignored by whoever started it, closed standard streams, a
// change the server refuses.
// After each, xrandr shows the teacher's own changes kept and no overlap.
#include "processes.h"
#include "xsession.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using Commands = QList<QStringList>;
using Outputs = QMap<QString, QRect>;

namespace
{
const QString kPrimary = QStringLiteral("DUMMY0");
const QString kOther = QStringLiteral("DUMMY1");
const QString kThird = QStringLiteral("DUMMY2");

bool run(const QProcessEnvironment &env, const Commands &commands)
{
    for (const QStringList &args : commands)
        if (!xrandr(env, args)) {
            qWarning() << "xrandr" << args << "failed";
            return false;
        }
    return true;
}

// The second monitor of the dummy server lit right of the primary.
Commands neighbourRightOf()
{
    return {{"--addmode", kOther, "1280x1024"},
            {"--addmode", kOther, "1024x768"},
            {"--output", kOther, "--mode", "1280x1024", "--right-of", kPrimary},
            {"--output", kPrimary, "--primary"}};
}

QSize outline(const Outputs &outputs)
{
    QRect all;
    for (const QRect &r : outputs)
        all |= r;
    return all.size();
}

// A signal mask of /proc/PID/status.
quint64 signalMask(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().toULongLong(nullptr, 16);
    return 0;
}
} // namespace

class TestX11TeacherDisplay : public QObject
{
    Q_OBJECT
private slots:
    void teachersChangesKept_data();
    void teachersChangesKept();
    void staleRecordGivesWayToANewerMode();
    void signalEndsAStuckStart_data();
    void signalEndsAStuckStart();
    void ignoredHangupStaysIgnored();
    void closedStandardStreams_data();
    void closedStandardStreams();
    void silentXServerEndsOnSigterm();
    void heldDisplayKeepsServersAway_data();
    void heldDisplayKeepsServersAway();
    void xwaylandIsLeftAlone();
    void refusedChangeIsReportedAndNotRecorded();
};

void TestX11TeacherDisplay::teachersChangesKept_data()
{
    QTest::addColumn<Commands>("setup");
    QTest::addColumn<Commands>("during");
    QTest::addColumn<bool>("kill");
    QTest::addColumn<Outputs>("expected");
    struct Case {
        const char *name;
        Commands setup, during;
        Outputs expected;
    };
    const QRect big(0, 0, 1280, 1024);
    const QList<Case> cases{
        {"projector plugged in right of it",
         {},
         {{"--addmode", kOther, "1280x1024"},
          {"--output", kOther, "--mode", "1280x1024", "--right-of", kPrimary}},
         {{kPrimary, big}, {kOther, big.translated(1280, 0)}}},
        {"neighbour set to 1024x768",
         neighbourRightOf(),
         {{"--output", kOther, "--mode", "1024x768"}},
         {{kPrimary, big}, {kOther, QRect(1280, 0, 1024, 768)}}},
        {"neighbour turned off",
         neighbourRightOf(),
         {{"--output", kOther, "--off"}},
         {{kPrimary, big}}},
        // Nothing changed by the teacher: the neighbour below the other
        // monitor must not have been moved into it while the program ran.
        {"L-shape",
         Commands(neighbourRightOf())
             << QStringList{"--addmode", kThird, "1280x1024"}
             << QStringList{"--output", kThird, "--mode", "1280x1024", "--pos", "1280x1024"},
         {},
         {{kPrimary, big},
          {kOther, big.translated(1280, 0)},
          {kThird, big.translated(1280, 1024)}}},
    };
    for (const Case &c : cases) {
        QTest::addRow("%s, Закрыть", c.name) << c.setup << c.during << false << c.expected;
        QTest::addRow("%s, SIGKILL", c.name) << c.setup << c.during << true << c.expected;
    }
}

void TestX11TeacherDisplay::teachersChangesKept()
{
    QFETCH(Commands, setup);
    QFETCH(Commands, during);
    QFETCH(bool, kill);
    QFETCH(Outputs, expected);
    START_X_SESSION(TestXServer::Kind::Dummy);
    QVERIFY(run(env, setup));

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    QVERIFY(app.start());
    QVERIFY2(app.waitForWindow(), qPrintable(app.output()));
    const Outputs running = probe.outputs();
    QCOMPARE(running.value(kPrimary).size(), QSize(1024, 768));
    QVERIFY2(outputsTile(running, probe.mode().screen), qPrintable(describeOutputs(running)));
    QVERIFY(run(env, during));

    if (kill) {
        ::kill(pid_t(app.pid()), SIGKILL);
        QVERIFY(app.waitForExit());
    } else {
        QVERIFY(app.click(form::kCloseButton));
        QVERIFY2(app.waitForExit(), qPrintable(app.output()));
        QCOMPARE(app.exitCode(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!hasModeRecord(env), 5000);
    const Outputs after = probe.outputs();
    const QString listing = xrandrQuery(env);
    QVERIFY2(after == expected, qPrintable(describeOutputs(after) + QLatin1Char('\n') + listing));
    QCOMPARE(probe.mode().screen, outline(expected));
    QVERIFY2(outputsTile(after, probe.mode().screen), qPrintable(listing));
}

void TestX11TeacherDisplay::staleRecordGivesWayToANewerMode()
{
    START_X_SESSION(TestXServer::Kind::Dummy);
    {
        VoltlabProcess app(env);
        QVERIFY(app.start());
        QVERIFY2(app.waitForWindow(), qPrintable(app.output()));
        const qint64 guardian = app.guardianPid();
        QVERIFY(guardian > 0);
        ::kill(pid_t(guardian), SIGKILL);
        ::kill(pid_t(app.pid()), SIGKILL);
        QVERIFY(app.waitForExit());
    }
    QVERIFY(hasModeRecord(env));
    // The teacher sets a mode of their own over what the dead copy left.
    QVERIFY(run(env, {{"--newmode", "1600x1200", "162.00", "1600", "1664", "1856", "2160", "1200",
                       "1201", "1204", "1250", "+hsync", "+vsync"},
                      {"--addmode", kPrimary, "1600x1200"},
                      {"--output", kPrimary, "--mode", "1600x1200"}}));
    const QString teachers = xrandrQuery(env);

    VoltlabProcess next(env);
    QVERIFY(next.start());
    QVERIFY2(next.waitForWindow(), qPrintable(next.output()));
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    QVERIFY(next.click(form::kCloseButton));
    QVERIFY2(next.waitForExit(), qPrintable(next.output()));
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(probe.mode().crtc, QSize(1600, 1200));
    QCOMPARE(xrandrQuery(env), teachers);
    QVERIFY(!hasModeRecord(env));
}

void TestX11TeacherDisplay::signalEndsAStuckStart_data()
{
    QTest::addColumn<int>("kilobytes");
    // With Qt 6.4 on this machine: at 85000 Qt cannot load its platform
    // plugin; at 90000 and 100000 it cannot start its threads and the main
    // thread waits for them for ever; at 105000 and 110000 fontconfig runs
    // out of memory reading its configuration (ahead, on a thread of the
    // program's) and crashes; at 120000 a thread of Qt's cannot start; at
    // 130000 it cannot map its drawing memory and crashes drawing the window;
    // from 140000 on the program runs. With Qt 6.8 the first three hang inside
    // QApplication: its D-Bus thread cannot start, or, its keyboard map
    // failed, it waits for its xcb reader to end. Each must end on SIGTERM at
    // the latest, and one that did not run must say why.
    for (int kb : {85000, 90000, 100000, 105000, 110000, 120000, 130000, 150000, 300000})
        QTest::addRow("ulimit -v %d", kb) << kb;
}

void TestX11TeacherDisplay::signalEndsAStuckStart()
{
#ifdef VOLTLAB_SANITIZED
    QSKIP("the sanitizers reserve more address space than any such limit");
#endif
    QFETCH(int, kilobytes);
    START_X_SESSION(TestXServer::Kind::Dummy);

    VoltlabProcess app(env);
    QVERIFY(app.start({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QStringLiteral("ulimit -v %1 && exec \"$0\"").arg(kilobytes)}));
    // As far as it gets: its window, or its end.
    const bool shown = app.waitForWindow(8000);
    if (!app.exitedNormally() && app.endingSignal() == 0)
        ::kill(pid_t(app.pid()), SIGTERM);
    QVERIFY2(app.waitForExit(10000), "SIGTERM did not end it");
    const QString output = app.output();
    const QRegularExpression ownWords(
        QStringLiteral("^voltlab: (could not start|no display to show the window on): "),
        QRegularExpression::MultilineOption);
    if (output.contains(QLatin1String("error while loading shared libraries"))) {
        // The loader could not map it: none of the program ran to say more.
        QCOMPARE(app.exitCode(), 127);
    } else if (shown && app.endingSignal() == SIGTERM) {
        // It ran: SIGTERM ended a program, not a start.
        QVERIFY2(!output.contains(ownWords), qPrintable(output));
    } else {
        // It could not start, says so in its own words and does not end well.
        QVERIFY2(output.contains(ownWords), qPrintable(output));
        QVERIFY(app.endingSignal() != 0 || app.exitCode() != 0);
    }
    // What Qt said while it started is passed on as Qt says it.
    QVERIFY2(!output.contains(
                 QRegularExpression(QStringLiteral("^: "), QRegularExpression::MultilineOption)),
             qPrintable(output));
    QTRY_COMPARE_WITH_TIMEOUT(xrandrQuery(env), before, 5000);
    QVERIFY(!hasModeRecord(env));
}

void TestX11TeacherDisplay::ignoredHangupStaysIgnored()
{
    START_X_SESSION(TestXServer::Kind::Dummy);

    // As nohup starts it: SIGHUP ignored.
    VoltlabProcess app(env);
    QVERIFY(app.start({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QStringLiteral("trap '' HUP && exec \"$0\"")}));
    QVERIFY2(app.waitForWindow(), qPrintable(app.output()));
    const quint64 hup = quint64(1) << (SIGHUP - 1), term = quint64(1) << (SIGTERM - 1);
    QVERIFY(signalMask(app.pid(), "SigIgn:") & hup);
    QVERIFY(signalMask(app.pid(), "SigCgt:") & term);
    ::kill(pid_t(app.pid()), SIGHUP);
    QVERIFY2(!app.waitForExit(1500), "a terminal closing ended it");
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    QVERIFY(app.click(form::kCloseButton));
    QVERIFY2(app.waitForExit(), qPrintable(app.output()));
    QCOMPARE(app.exitCode(), 0);
    QCOMPARE(xrandrQuery(env), before);
}

void TestX11TeacherDisplay::closedStandardStreams_data()
{
    QTest::addColumn<QString>("redirections");
    QTest::newRow("stdout and stderr closed") << QStringLiteral(">&- 2>&-");
    QTest::newRow("all three closed") << QStringLiteral("<&- >&- 2>&-");
}

void TestX11TeacherDisplay::closedStandardStreams()
{
    QFETCH(QString, redirections);
    START_X_SESSION(TestXServer::Kind::Dummy);
    // Qt then has a warning to give first thing, and makes a runtime folder
    // of its own in TMPDIR: in the test's, not in the one everybody shares.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    before = xrandrQuery(env);

    VoltlabProcess app(env);
    QVERIFY(app.start({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QStringLiteral("exec \"$0\" %1").arg(redirections)}));
    // With its streams closed the program cannot say why; how it ended can.
    QVERIFY2(app.waitForWindow(),
             qPrintable(app.waitForExit(0)
                            ? QStringLiteral("no window: the program ended (status %1, signal %2)")
                                  .arg(app.exitCode())
                                  .arg(app.endingSignal())
                            : QStringLiteral("no window in 20 s")));
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    ::kill(pid_t(app.pid()), SIGTERM);
    QVERIFY2(app.waitForExit(10000), "SIGTERM did not end it");
    QCOMPARE(app.endingSignal(), int(SIGTERM));
    QCOMPARE(xrandrQuery(env), before);
}

void TestX11TeacherDisplay::silentXServerEndsOnSigterm()
{
    // An X server that takes the connection and never answers: the program's
    // first connection, made before Qt starts, waits for it for ever. The
    // number is held as a server holds it, so no other server is reached.
    DisplayClaim silent(DisplayClaim::Kind::Listening);
    QVERIFY2(silent.number() > 0, "no display number free in :50-:99");
    QProcessEnvironment env = detachedEnvironment();
    env.insert(QStringLiteral("DISPLAY"), silent.displayName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    VoltlabProcess app(env);
    QVERIFY(app.start());
    const int connection = silent.accept(10000);
    QVERIFY2(connection >= 0, "the program never connected");
    ::kill(pid_t(app.pid()), SIGTERM);
    const bool ended = app.waitForExit(10000);
    ::close(connection);
    QVERIFY2(ended, "SIGTERM did not end it");
    QCOMPARE(app.endingSignal(), SIGTERM);
    QVERIFY2(app.output().contains(QRegularExpression(
                 QStringLiteral("^voltlab: could not start: stuck until SIGTERM ended it"),
                 QRegularExpression::MultilineOption)),
             qPrintable(app.output()));
}

void TestX11TeacherDisplay::heldDisplayKeepsServersAway_data()
{
    QTest::addColumn<bool>("ownTmp");
    QTest::newRow("a server here") << false;
    // As in a chroot, which shares only the abstract sockets.
    QTest::newRow("a server with a /tmp of its own") << true;
}

// What the silent server relies on: while the test holds a display number,
// another suite's server gives way as it does to a running server.
void TestX11TeacherDisplay::heldDisplayKeepsServersAway()
{
    QFETCH(bool, ownTmp);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed (package xvfb)");
    const DisplayClaim held(DisplayClaim::Kind::Listening);
    QVERIFY2(held.number() > 0, "no display number free in :50-:99");
    QStringList command{xvfb, held.displayName(), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")};
    if (ownTmp) {
        const QProcessEnvironment env = detachedEnvironment();
        if (quietRun(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")},
                     env) != 0)
            QSKIP("no user namespace here to give a server a /tmp of its own (unshare -Urm)");
        command = QStringList{QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount -t tmpfs tmpfs /tmp && exec \"$0\" \"$@\"")} +
                  command;
        command.prepend(QStringLiteral("unshare"));
    }
    QProcess other;
    other.setProcessEnvironment(detachedEnvironment());
    other.start(command.takeFirst(), command);
    const bool gaveWay = other.waitForFinished(10000);
    stopProcess(other); // one that did not goes as a server should, taking its files along
    QVERIFY2(gaveWay, "an X server started on the test's display");
    QVERIFY(other.exitStatus() == QProcess::NormalExit && other.exitCode() != 0);
}

void TestX11TeacherDisplay::xwaylandIsLeftAlone()
{
    START_X_SESSION(TestXServer::Kind::XWayland);
    // Xwayland says what it is by its extension (Xwayland 23.1 on) or by the
    // names of its outputs (Debian 12's 22.1).
    QByteArray extensions;
    QCOMPARE(
        runTool(QStringLiteral("xdpyinfo"), {QStringLiteral("-queryExtensions")}, env, &extensions),
        0);
    QVERIFY2(extensions.contains("XWAYLAND") || before.contains(QLatin1String("XWAYLAND")),
             qPrintable(before));

    VoltlabProcess app(env);
    QVERIFY(app.start());
    QVERIFY2(app.waitForWindow(), qPrintable(app.output()));
    // Shown as the desktop shows it, at its own scale: not shrunk to fit an
    // output the program does not own.
    QCOMPARE(app.geometry().size(), form::kClientSize);
    // The desktop's outputs: nothing changed, nothing recorded.
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
    ::kill(pid_t(app.pid()), SIGTERM);
    QVERIFY2(app.waitForExit(10000), "SIGTERM did not end it");
    QCOMPARE(app.endingSignal(), int(SIGTERM));
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
}

// The server refuses the screen the change needs: the program says so, leaves
// the display as it was with nothing recorded, and runs on.
void TestX11TeacherDisplay::refusedChangeIsReportedAndNotRecorded()
{
    START_X_SESSION(TestXServer::Kind::DummyShortOfMemory);
    QVERIFY(run(env, {{"--newmode", "1024x768", "65.00", "1024", "1048", "1184", "1344", "768",
                       "771", "777", "806", "-hsync", "-vsync"},
                      {"--addmode", kPrimary, "1024x768"}}));
    before = xrandrQuery(env);
    QVERIFY2(before.contains(QLatin1String("1024x768")), qPrintable(before));
    // The server itself refuses it, as it will refuse the program.
    QVERIFY(!xrandr(env, {"--output", kPrimary, "--mode", "1024x768"}));
    // Debian 13's xrandr turns the output off before the server refuses the
    // larger screen, and leaves it off: it is lit again as it was.
    if (xrandrQuery(env) != before)
        QVERIFY(xrandr(env, {"--output", kPrimary, "--mode", "1024x720"}));
    QCOMPARE(xrandrQuery(env), before);

    VoltlabProcess app(env);
    QVERIFY(app.start());
    QVERIFY2(app.waitForWindow(), qPrintable(app.output()));
    QTRY_VERIFY2_WITH_TIMEOUT(
        app.output().contains(QLatin1String("voltlab: the X server refused the display mode "
                                            "1024x768: BadMatch")),
        qPrintable(app.output()), 5000);
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
    QVERIFY(app.click(form::kCloseButton));
    QVERIFY2(app.waitForExit(), qPrintable(app.output()));
    QCOMPARE(app.exitCode(), 0);
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
}

QTEST_GUILESS_MAIN(TestX11TeacherDisplay)
#include "tst_x11teacherdisplay.moc"
