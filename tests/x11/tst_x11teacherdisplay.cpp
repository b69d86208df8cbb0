// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and the teacher's display around it: changes the teacher
// makes while it runs, a record left by a copy that died, starts it cannot
// make, signals ignored by whoever started it, closed standard streams, a
// change the server refuses.
// After each, xrandr shows the teacher's own changes kept and no overlap.
// The record on the root window is anyone's to write: one changed while the
// program runs, or forged before it starts, loses nothing of the teacher's.
#include "processes.h"
#include "xsession.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

// After Qt's headers, whose names Xlib's macros would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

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

// The program's record on the root window, as any client can write it; an
// empty text removes it.
void setModeRecord(const QByteArray &displayName, const QByteArray &text)
{
    Display *dpy = XOpenDisplay(displayName.constData());
    if (!dpy)
        return;
    const Atom atom = XInternAtom(dpy, "_VOLTLAB_TEACHER_MODE", False);
    if (text.isEmpty())
        XDeleteProperty(dpy, DefaultRootWindow(dpy), atom);
    else
        XChangeProperty(dpy, DefaultRootWindow(dpy), atom, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text.constData()),
                        int(text.size()));
    XCloseDisplay(dpy);
}

QByteArray modeRecord(const QProcessEnvironment &env)
{
    Display *dpy = XOpenDisplay(env.value(QStringLiteral("DISPLAY")).toLatin1().constData());
    if (!dpy)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    QByteArray text;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy),
                           XInternAtom(dpy, "_VOLTLAB_TEACHER_MODE", False), 0, 1 << 16, False,
                           XA_STRING, &type, &format, &n, &after, &data) == Success &&
        data)
        text = QByteArray(reinterpret_cast<const char *>(data), qsizetype(n));
    if (data)
        XFree(data);
    XCloseDisplay(dpy);
    return text;
}

// The ids a record names for the primary output: its CRTC, the output
// itself, and its modes by name (with those the server has but it lacks).
struct PrimaryIds {
    unsigned long crtc = 0, output = 0;
    QMap<QString, unsigned long> modes, elsewhere;
};

PrimaryIds primaryIds(const QProcessEnvironment &env)
{
    PrimaryIds ids;
    Display *dpy = XOpenDisplay(env.value(QStringLiteral("DISPLAY")).toLatin1().constData());
    if (!dpy)
        return ids;
    XRRScreenResources *res = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    for (int i = 0; res && i < res->noutput; ++i) {
        XRROutputInfo *out = XRRGetOutputInfo(dpy, res, res->outputs[i]);
        if (out && QString::fromLatin1(out->name, out->nameLen) == kPrimary) {
            ids.crtc = out->crtc;
            ids.output = res->outputs[i];
            for (int m = 0; m < res->nmode; ++m) {
                const QString name = QString::fromLatin1(res->modes[m].name);
                const bool own = std::find(out->modes, out->modes + out->nmode, res->modes[m].id) !=
                                 out->modes + out->nmode;
                (own ? ids.modes : ids.elsewhere).insert(name, res->modes[m].id);
            }
        }
        if (out)
            XRRFreeOutputInfo(out);
    }
    if (res)
        XRRFreeScreenResources(res);
    XCloseDisplay(dpy);
    return ids;
}

// Lines the program itself wrote, not Qt's.
QStringList ownLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("voltlab: ")))
            lines << line;
    return lines;
}

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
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
    void recordRewrittenWhileRunning_data();
    void recordRewrittenWhileRunning();
    void guardianLeavesANewerCopysMode();
    void forgedRecordAtStart_data();
    void forgedRecordAtStart();
    void guardianOutlivesTheProcessGroup_data();
    void guardianOutlivesTheProcessGroup();
    void refusedRestoreIsRolledBack_data();
    void refusedRestoreIsRolledBack();
    void selectionHeldElsewhere_data();
    void selectionHeldElsewhere();
    void fewFileDescriptors_data();
    void fewFileDescriptors();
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
        // The projector that mirrored the primary goes back with it.
        {"mirror, then a monitor plugged in",
         {{"--addmode", kOther, "1280x1024"},
          {"--addmode", kOther, "1024x768"},
          {"--output", kOther, "--mode", "1280x1024", "--same-as", kPrimary},
          {"--output", kPrimary, "--primary"}},
         {{"--addmode", kThird, "1280x1024"},
          {"--output", kThird, "--mode", "1280x1024", "--right-of", kPrimary}},
         {{kPrimary, big}, {kOther, big}, {kThird, big.translated(1280, 0)}}},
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
    VERIFY_DONE(app.open());
    const Outputs running = probe.outputs();
    QCOMPARE(running.value(kPrimary).size(), QSize(1024, 768));
    QVERIFY2(outputsTile(running, probe.mode().screen), qPrintable(describeOutputs(running)));
    QVERIFY(run(env, during));

    if (kill) {
        VERIFY_DONE(app.endBy(SIGKILL));
    } else {
        VERIFY_DONE(app.closeByButton());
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
        VERIFY_DONE(app.open());
        const qint64 guardian = app.guardianPid();
        QVERIFY(guardian > 0);
        ::kill(pid_t(guardian), SIGKILL);
        VERIFY_DONE(app.endBy(SIGKILL));
    }
    QVERIFY(hasModeRecord(env));
    // The teacher sets a mode of their own over what the dead copy left.
    QVERIFY(run(env, {{"--newmode", "1600x1200", "162.00", "1600", "1664", "1856", "2160", "1200",
                       "1201", "1204", "1250", "+hsync", "+vsync"},
                      {"--addmode", kPrimary, "1600x1200"},
                      {"--output", kPrimary, "--mode", "1600x1200"}}));
    const QString teachers = xrandrQuery(env);

    VoltlabProcess next(env);
    VERIFY_DONE(next.open());
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    VERIFY_DONE(next.closeByButton());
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
    VERIFY_DONE(app.open({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                          QStringLiteral("trap '' HUP && exec \"$0\"")}));
    const quint64 hup = quint64(1) << (SIGHUP - 1), term = quint64(1) << (SIGTERM - 1);
    QVERIFY(signalMask(app.pid(), "SigIgn:") & hup);
    QVERIFY(signalMask(app.pid(), "SigCgt:") & term);
    ::kill(pid_t(app.pid()), SIGHUP);
    QVERIFY2(!app.waitForExit(1500), "a terminal closing ended it");
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    VERIFY_DONE(app.closeByButton());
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
    // With its streams closed the program cannot say why; how it ended can.
    VERIFY_DONE(app.open({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                          QStringLiteral("exec \"$0\" %1").arg(redirections)}));
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    VERIFY_DONE(app.endBy(SIGTERM));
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
    VERIFY_DONE(app.open());
    // Shown as the desktop shows it, at its own scale: not shrunk to fit an
    // output the program does not own.
    QCOMPARE(app.geometry().size(), form::kClientSize);
    // The desktop's outputs: nothing changed, nothing recorded.
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
    VERIFY_DONE(app.endBy(SIGTERM));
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
    VERIFY_DONE(app.open());
    QTRY_VERIFY2_WITH_TIMEOUT(
        app.output().contains(QLatin1String("voltlab: the X server refused the display mode "
                                            "1024x768: BadMatch")),
        qPrintable(app.output()), 5000);
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
    VERIFY_DONE(app.closeByButton());
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
}

void TestX11TeacherDisplay::recordRewrittenWhileRunning_data()
{
    QTest::addColumn<QString>("rewrite"); // "changed", "removed", "another pid"
    QTest::addColumn<int>("ending");      // 0: "Закрыть", else the signal
    for (const char *how : {"changed", "removed", "another pid"})
        for (const auto &[name, ending] :
             {std::pair{"Закрыть", 0}, {"SIGTERM", int(SIGTERM)}, {"SIGKILL", int(SIGKILL)}})
            QTest::addRow("%s, %s", how, name) << QString::fromLatin1(how) << ending;
}

// The running copy holds the program's selection, so no newer copy can have
// written the record: it and its guardian put back what they hold.
void TestX11TeacherDisplay::recordRewrittenWhileRunning()
{
    QFETCH(QString, rewrite);
    QFETCH(int, ending);
    START_X_SESSION(TestXServer::Kind::Dummy);

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open());
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    const QByteArray written = modeRecord(env);
    QVERIFY2(written.contains("\npid "), written.constData());
    QByteArray text;
    if (rewrite == QLatin1String("changed"))
        text = "x";
    else if (rewrite == QLatin1String("another pid"))
        text = QByteArray(written).replace("\npid " + QByteArray::number(app.pid()) + "\n",
                                           "\npid " + QByteArray::number(::getpid()) + "\n");
    QVERIFY(text != written);
    setModeRecord(server.displayName(), text);
    QCOMPARE(modeRecord(env), text);

    if (ending == 0) {
        VERIFY_DONE(app.closeByButton());
    } else {
        VERIFY_DONE(app.endBy(ending));
    }
    QTRY_COMPARE_WITH_TIMEOUT(xrandrQuery(env), before, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!hasModeRecord(env), 5000);
    const QString said = rewrite == QLatin1String("removed") ? QStringLiteral("removed from")
                                                             : QStringLiteral("changed on");
    QTRY_VERIFY2_WITH_TIMEOUT(
        ownLines(app.output()) ==
            QStringList{QStringLiteral("voltlab: the record of the display mode found at start "
                                       "was %1 the X server; the mode kept by the program is put "
                                       "back")
                            .arg(said)},
        qPrintable(app.output()), 5000);
}

// A copy killed with a guardian that is slow to act: the next copy puts its
// record back and changes the mode itself; the old guardian, when it acts at
// last, leaves the newer copy's mode alone.
void TestX11TeacherDisplay::guardianLeavesANewerCopysMode()
{
    START_X_SESSION(TestXServer::Kind::Dummy);
    VoltlabProcess first(env);
    VERIFY_DONE(first.open());
    const qint64 guardian = first.guardianPid();
    QVERIFY(guardian > 0);
    ::kill(pid_t(guardian), SIGSTOP);
    VERIFY_DONE(first.endBy(SIGKILL));

    VoltlabProcess next(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(next.open());
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    const QByteArray nextsRecord = modeRecord(env);
    QVERIFY2(nextsRecord.contains("\npid " + QByteArray::number(next.pid()) + "\n"),
             nextsRecord.constData());
    ::kill(pid_t(guardian), SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(guardian), 5000);
    QVERIFY2(probe.mode().crtc == QSize(1024, 768), qPrintable(first.output() + next.output()));
    QCOMPARE(modeRecord(env), nextsRecord);

    VERIFY_DONE(next.closeByButton());
    QCOMPARE(xrandrQuery(env), before);
    QVERIFY(!hasModeRecord(env));
    QVERIFY2(ownLines(next.output()).isEmpty(), qPrintable(next.output()));
}

void TestX11TeacherDisplay::forgedRecordAtStart_data()
{
    // The primary's `before` in a record whose `after` is the screen as it
    // is: the screen's size and millimetres, then the CRTC's place, its mode
    // by name ("elsewhere:" for one the output lacks) and its size.
    QTest::addColumn<QString>("forged");
    QTest::addColumn<QString>("said"); // how the one line starts
    const QString dropped =
        QStringLiteral("voltlab: the record of a display mode left on the X server is removed, not "
                       "put back: ");
    const QString refused =
        QStringLiteral("voltlab: the X server refused the mode a copy left recorded, 1280x1024: ");
    QTest::newRow("640x350 screen under a 1280x1024 output")
        << "640 350 169 92|0 0 1280x1024 1280 1024" << dropped + "CRTC";
    QTest::newRow("8x1 user mode") << "8 1 2 1|0 0 8x1 8 1" << dropped + "the screen 8x1";
    QTest::newRow("6000x4000 framebuffer")
        << "6000 4000 1584 1058|0 0 1280x1024 1280 1024" << refused;
    QTest::newRow("32767x1024 framebuffer")
        << "32767 1024 8651 270|0 0 1280x1024 1280 1024" << refused;
    QTest::newRow("offset 2147483647")
        << "1280 1024 338 270|2147483647 0 1280x1024 1280 1024" << dropped + "the x offset";
    QTest::newRow("a mode the output lacks")
        << "1500 900 396 238|0 0 elsewhere:1500x900 1500 900" << dropped + "output";
    QTest::newRow("a mode of another size")
        << "1280 1024 338 270|0 0 800x600 1280 1024" << dropped + "mode";
    QTest::newRow("screen of width 0")
        << "0 1024 0 270|0 0 1280x1024 1280 1024" << dropped + "the screen width 0";
    QTest::newRow("output of height -1")
        << "1280 1024 338 270|0 0 1280x1024 1280 -1" << dropped + "the output height -1";
}

// Forged before the program starts, a record is checked first: nothing of
// it is applied, and one line says why.
void TestX11TeacherDisplay::forgedRecordAtStart()
{
    QFETCH(QString, forged);
    QFETCH(QString, said);
    START_X_SESSION(TestXServer::Kind::Dummy);
    // A mode of the teacher's own, and one the output does not have.
    QVERIFY(run(env, {{"--newmode", "8x1", "1.00", "8", "9", "10", "11", "1", "2", "3", "4"},
                      {"--addmode", kPrimary, "8x1"},
                      {"--newmode", "1500x900", "111.84", "1500", "1592", "1752", "2000", "900",
                       "901", "904", "932", "-hsync", "+vsync"}}));
    before = xrandrQuery(env);
    const PrimaryIds ids = primaryIds(env);
    QVERIFY(ids.crtc && ids.output && ids.modes.contains(QStringLiteral("1280x1024")));

    const QStringList halves = forged.split(QLatin1Char('|'));
    QStringList crtc = halves[1].split(QLatin1Char(' '));
    const QString mode = crtc[2];
    const unsigned long modeId = mode.startsWith(QLatin1String("elsewhere:"))
                                     ? ids.elsewhere.value(mode.mid(10))
                                     : ids.modes.value(mode);
    QVERIFY2(modeId != 0, qPrintable(mode));
    crtc[2] = QString::number(modeId);
    const QString c = QString::number(ids.crtc), o = QString::number(ids.output);
    const QString text = QStringLiteral("voltlab display record 1\npid 999999\nprimary %1\n"
                                        "before screen %2\nbefore crtc %1 %3 1 %4\n"
                                        "after screen 1280 1024 338 270\n"
                                        "after crtc %1 0 0 %5 1280 1024 1 %4\n")
                             .arg(c, halves[0], crtc.join(QLatin1Char(' ')), o)
                             .arg(ids.modes.value(QStringLiteral("1280x1024")));
    setModeRecord(server.displayName(), text.toLatin1());
    const ScreenMode teachers = probe.mode();

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open());
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    VERIFY_DONE(app.closeByButton());
    QCOMPARE(xrandrQuery(env), before);
    QCOMPARE(probe.mode().screen, teachers.screen);
    QVERIFY(!hasModeRecord(env));
    const QStringList lines = ownLines(app.output());
    QVERIFY2(lines.size() == 1 && lines.first().startsWith(said), qPrintable(app.output()));
}

void TestX11TeacherDisplay::guardianOutlivesTheProcessGroup_data()
{
    QTest::addColumn<QStringList>("wrapper");
    // The program leads a group of its own, which a launcher kills whole.
    QTest::newRow("kill -KILL -- -PGID") << QStringList{QStringLiteral("setsid")};
    QTest::newRow("timeout -s KILL") << QStringList{QStringLiteral("timeout"), QStringLiteral("-s"),
                                                    QStringLiteral("KILL"), QStringLiteral("6")};
}

void TestX11TeacherDisplay::guardianOutlivesTheProcessGroup()
{
    QFETCH(QStringList, wrapper);
    START_X_SESSION(TestXServer::Kind::Dummy);
    VoltlabProcess app(env);
    VERIFY_DONE(app.open(wrapper));
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    if (wrapper.first() == QLatin1String("setsid"))
        ::kill(-pid_t(app.pid()), SIGKILL);
    QVERIFY2(app.waitForExit(15000), "the group was not ended");
    QVERIFY(!app.exitedNormally() || app.exitCode() == 128 + SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(xrandrQuery(env), before, 5000);
    QVERIFY(!hasModeRecord(env));
}

void TestX11TeacherDisplay::refusedRestoreIsRolledBack_data()
{
    QTest::addColumn<bool>("kill");
    QTest::newRow("Закрыть") << false;
    QTest::newRow("SIGKILL") << true;
}

// The teacher's own mode, removed while the program runs, cannot come back:
// the server refuses it, and the screen is not left larger than what its
// monitors show.
void TestX11TeacherDisplay::refusedRestoreIsRolledBack()
{
    QFETCH(bool, kill);
    START_X_SESSION(TestXServer::Kind::Dummy);
    QVERIFY(run(env, Commands{{"--newmode", "1500x900", "111.84", "1500", "1592", "1752", "2000",
                               "900", "901", "904", "932", "-hsync", "+vsync"},
                              {"--addmode", kPrimary, "1500x900"},
                              {"--output", kPrimary, "--mode", "1500x900"}}
                         << neighbourRightOf()));
    QCOMPARE(probe.outputs().value(kOther), QRect(1500, 0, 1280, 1024));

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open());
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    QVERIFY(run(env, {{"--delmode", kPrimary, "1500x900"}, {"--rmmode", "1500x900"}}));

    if (kill) {
        VERIFY_DONE(app.endBy(SIGKILL));
    } else {
        VERIFY_DONE(app.closeByButton());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!hasModeRecord(env), 5000);
    const QRegularExpression refused(
        QStringLiteral("^voltlab: the X server refused the mode found at start, 1500x900: mode "
                       "\\d+ is gone$"));
    QTRY_VERIFY2_WITH_TIMEOUT(ownLines(app.output()).size() == 1 &&
                                  refused.match(ownLines(app.output()).first()).hasMatch(),
                              qPrintable(app.output()), 5000);
    const Outputs after = probe.outputs();
    const Outputs expected{{kPrimary, QRect(0, 0, 1024, 768)},
                           {kOther, QRect(1024, 0, 1280, 1024)}};
    QVERIFY2(after == expected, qPrintable(describeOutputs(after)));
    QCOMPARE(probe.mode().screen, outline(expected));
    QVERIFY(outputsTile(after, probe.mode().screen));
}

void TestX11TeacherDisplay::selectionHeldElsewhere_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // the one line, as a pattern
    QTest::newRow("a copy that answers")
        << "copy" << 0
        << "a copy already runs on this display \\(pid \\d+\\); its window is brought to the "
           "front";
    QTest::newRow("a stopped copy")
        << "stopped copy" << 1
        << "a copy already runs on this display \\(pid \\d+\\) but does not answer: it is "
           "stopped or hung; no second copy is started";
    QTest::newRow("a client that is no copy")
        << "client" << 1
        << "another client, no copy of this program, holds its selection on this display; no "
           "second copy is started";
}

// The program's selection held by another: a start says by whom, and whether
// that copy answers, rather than end without a word.
void TestX11TeacherDisplay::selectionHeldElsewhere()
{
    QFETCH(QString, holder);
    QFETCH(int, status);
    QFETCH(QString, said);
    START_X_SESSION(TestXServer::Kind::Dummy);
    Display *client = nullptr;
    VoltlabProcess first(env);
    if (holder == QLatin1String("client")) {
        client = XOpenDisplay(server.displayName().constData());
        QVERIFY(client);
        const Window w =
            XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(client, XInternAtom(client, "_VOLTLAB_RUNNING_S0", False), w,
                           CurrentTime);
        XSync(client, False);
    } else {
        VERIFY_DONE(first.open());
        if (holder == QLatin1String("stopped copy"))
            ::kill(pid_t(first.pid()), SIGSTOP);
    }
    const ScreenMode running = probe.mode();

    VoltlabProcess second(env);
    QVERIFY(second.start());
    const bool ended = second.waitForExit(15000);
    if (holder == QLatin1String("stopped copy"))
        ::kill(pid_t(first.pid()), SIGCONT);
    QVERIFY2(ended, "the second copy runs on");
    QVERIFY(second.exitedNormally());
    QCOMPARE(second.exitCode(), status);
    const QStringList lines = ownLines(second.output());
    const QRegularExpression line(QStringLiteral("^voltlab: %1$").arg(said));
    QVERIFY2(lines.size() == 1 && line.match(lines.first()).hasMatch(),
             qPrintable(second.output()));
    QCOMPARE(probe.mode().crtcTimestamp, running.crtcTimestamp); // the display was not touched

    if (client) {
        QCOMPARE(findWindow(env, form::kTitle), 0UL);
        XCloseDisplay(client);
    } else {
        VERIFY_DONE(first.closeByButton());
    }
    QCOMPARE(xrandrQuery(env), before);
}

void TestX11TeacherDisplay::fewFileDescriptors_data()
{
    QTest::addColumn<int>("limit");
    // With Qt 6.4 here: at 11 Qt may not even load its platform plugin; at
    // 11 and 12 GLib cannot make its wakeup pipe and ends the program by
    // SIGTRAP; at 13 the window maps and nothing answers Закрыть until
    // SIGTERM; from 14 on the program runs.
    for (int n : {11, 12, 13, 14, 24})
        QTest::addRow("ulimit -n %d", n) << n;
}

// A start that fails for want of file descriptors says so in its own words,
// however it ends; one that gets its window up is closed by Закрыть.
void TestX11TeacherDisplay::fewFileDescriptors()
{
#ifdef VOLTLAB_SANITIZED
    QSKIP("the sanitizers' runtime needs descriptors of its own: below 16 its type checks "
          "misreport Qt's objects and end the program");
#endif
    QFETCH(int, limit);
    START_X_SESSION(TestXServer::Kind::Dummy);
    VoltlabProcess app(env);
    QVERIFY(app.start({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                       QStringLiteral("ulimit -n %1 && exec \"$0\"").arg(limit)}));
    bool closed = false;
    if (app.waitForWindow(8000) && app.window() != 0) {
        QVERIFY(app.click(form::kCloseButton));
        closed = app.waitForExit(3000);
    }
    if (!closed && !app.waitForExit(0))
        ::kill(pid_t(app.pid()), SIGTERM);
    QVERIFY2(app.waitForExit(10000), "SIGTERM did not end it");
    const QString output = app.output();
    qInfo() << (closed ? "closed by Закрыть" : "not closed by Закрыть") << "exit" << app.exitCode()
            << "signal" << app.endingSignal();
    const QRegularExpression ownWords(
        QStringLiteral("^voltlab: (could not start|no display to show the window on): "),
        QRegularExpression::MultilineOption);
    if (closed && app.exitedNormally() && app.exitCode() == 0) {
        QVERIFY2(!output.contains(ownWords), qPrintable(output));
    } else {
        QVERIFY2(output.contains(ownWords), qPrintable(output));
        QVERIFY(app.endingSignal() != 0 || app.exitCode() != 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(xrandrQuery(env), before, 5000);
    QVERIFY(!hasModeRecord(env));
}

QTEST_GUILESS_MAIN(TestX11TeacherDisplay)
#include "tst_x11teacherdisplay.moc"
