// SPDX-License-Identifier: GPL-3.0-or-later
// A run of the real program that fails in each phase of its life: before Qt,
// with Qt started but the window not yet drawn, with the window drawn, and
// while it ends. Each is held in its phase by a real cause the test makes (a
// client that holds the program's selection, a window manager that never
// maps its window, a server grab while it ends), ended there by a signal, and
// must leave the display as the teacher had it and say at most one line of
// its own: that it could not start, where the start was under way.
#include "xsession.h"

#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <unistd.h>

// After Qt's headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace
{
enum class Phase { BeforeQt, QtStarted, WindowDrawn, Ending };

QStringList ownLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("voltlab: ")))
            lines << line;
    return lines;
}

bool g_redirectRefused = false;
int noteRefusal(Display *, XErrorEvent *)
{
    g_redirectRefused = true;
    return 0;
}

// A connection of the test's own that plays a part in the program's phases.
class Client
{
public:
    explicit Client(const QByteArray &displayName) : m_dpy(XOpenDisplay(displayName.constData())) {}
    ~Client()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;
    bool isOpen() const { return m_dpy; }

    // Holds the program's selection as a client that is no copy of it: a
    // start waits a while for a window it never announces.
    void holdSelection()
    {
        const Window w = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_dpy, XInternAtom(m_dpy, "_VOLTLAB_RUNNING_S0", False), w, CurrentTime);
        XSync(m_dpy, False);
    }
    // Takes the window manager's place and never maps a window: the
    // program's is made and asked for, but never shown, so never drawn.
    bool redirectMaps()
    {
        g_redirectRefused = false;
        const auto previous = XSetErrorHandler(noteRefusal);
        XSelectInput(m_dpy, DefaultRootWindow(m_dpy), SubstructureRedirectMask);
        XSync(m_dpy, False);
        XSetErrorHandler(previous);
        return !g_redirectRefused;
    }
    // Until a client asks for a top-level window to be mapped.
    bool waitForMapRequest(int timeoutMs)
    {
        pollfd p{ConnectionNumber(m_dpy), POLLIN, 0};
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            while (XPending(m_dpy)) {
                XEvent ev;
                XNextEvent(m_dpy, &ev);
                if (ev.type == MapRequest) {
                    m_mapped = ev.xmaprequest.window;
                    return true;
                }
            }
            ::poll(&p, 1, 50);
        }
        return false;
    }
    // Ends the connection of the client whose window last asked to be mapped,
    // as xkill does.
    void killClientOfMappedWindow()
    {
        XKillClient(m_dpy, m_mapped);
        XSync(m_dpy, False);
    }
    void grab()
    {
        XGrabServer(m_dpy);
        XSync(m_dpy, False);
    }
    void ungrab()
    {
        XUngrabServer(m_dpy);
        XSync(m_dpy, False);
    }

private:
    Display *m_dpy;
    Window m_mapped = 0;
};
} // namespace

Q_DECLARE_METATYPE(Phase)

class TestX11Phases : public QObject
{
    Q_OBJECT
private slots:
    void failureInEachPhase_data();
    void failureInEachPhase();
    void qtEndingTheStartIsSaid();
};

void TestX11Phases::failureInEachPhase_data()
{
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<int>("signal");
    // The one line the program says, empty for none.
    QTest::addColumn<QString>("said");
    const QString stuck = QStringLiteral("could not start: stuck until SIGTERM ended it");
    QTest::newRow("before Qt, SIGTERM") << Phase::BeforeQt << SIGTERM << stuck;
    QTest::newRow("Qt started, SIGTERM") << Phase::QtStarted << SIGTERM << stuck;
    QTest::newRow("Qt started, SIGINT")
        << Phase::QtStarted << SIGINT
        << QStringLiteral("could not start: stuck until SIGINT ended it");
    QTest::newRow("Qt started, crash")
        << Phase::QtStarted << SIGSEGV
        << QStringLiteral("could not start: it crashed \\(SIGSEGV\\)");
    // The start is over: a signal ends a run, which says nothing of a start.
    QTest::newRow("window drawn, SIGTERM") << Phase::WindowDrawn << SIGTERM << QString();
    QTest::newRow("window drawn, crash") << Phase::WindowDrawn << SIGSEGV << QString();
    // Stuck putting the mode back, it still ends by the signal; the guardian
    // puts the mode back once the server answers.
    QTest::newRow("ending stuck, SIGTERM") << Phase::Ending << SIGTERM << QString();
}

void TestX11Phases::failureInEachPhase()
{
    QFETCH(Phase, phase);
    QFETCH(int, signal);
    QFETCH(QString, said);
    START_X_SESSION(TestXServer::Kind::Dummy);
    Client client(server.displayName());
    QVERIFY(client.isOpen());
    if (phase == Phase::BeforeQt)
        client.holdSelection();
    if (phase == Phase::QtStarted)
        QVERIFY2(client.redirectMaps(), "another client manages the windows");

    VoltlabProcess app(crashingAsCrashes(env));
    QVERIFY(app.start());
    const QSize changed(1024, 768);
    switch (phase) {
    case Phase::BeforeQt:
        // The guardian is forked first of all, and the start then waits for
        // the holder of the selection to show a window.
        QTRY_VERIFY_WITH_TIMEOUT(app.guardianPid() != 0, 5000);
        QCOMPARE(probe.mode().crtc, QSize(1280, 1024));
        break;
    case Phase::QtStarted:
        QVERIFY2(client.waitForMapRequest(20000), qPrintable(app.output()));
        QTRY_COMPARE_WITH_TIMEOUT(probe.mode().crtc, changed, 10000);
        break;
    case Phase::WindowDrawn:
    case Phase::Ending:
        QVERIFY2(app.waitForWindow(), qPrintable(app.output()));
        QTRY_COMPARE_WITH_TIMEOUT(probe.mode().crtc, changed, 10000);
        // Drawn: the window shows the title screen, not a blank.
        QTRY_VERIFY_WITH_TIMEOUT(countInk(probe.grab(app.geometry())) > 2000, 10000);
        break;
    }
    if (phase == Phase::Ending)
        client.grab();
    ::kill(pid_t(app.pid()), signal);
    bool ended = false;
    if (phase == Phase::Ending) {
        // Its mode cannot go back while the server answers no one else.
        const bool heldInItsEnding = !app.waitForExit(1000);
        ended = app.waitForExit(15000);
        client.ungrab();
        QVERIFY2(heldInItsEnding, qPrintable(app.output()));
    } else {
        ended = app.waitForExit(15000);
    }
    QVERIFY2(ended, "the signal did not end it");

    QCOMPARE(app.endingSignal(), signal);
    const QStringList lines = ownLines(app.output());
    if (said.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(app.output()));
    } else {
        const QRegularExpression line(
            QStringLiteral("^voltlab: %1($|; Qt said first: )").arg(said));
        QVERIFY2(lines.size() == 1 && line.match(lines.first()).hasMatch(),
                 qPrintable(app.output()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(xrandrQuery(env), before, 10000);
    QVERIFY(!hasModeRecord(env));
}

// Qt ends the program itself, with exit(), when its connection to the X
// server breaks: here killed, as xkill does, before the window is drawn.
void TestX11Phases::qtEndingTheStartIsSaid()
{
    START_X_SESSION(TestXServer::Kind::Dummy);
    Client client(server.displayName());
    QVERIFY(client.isOpen());
    QVERIFY2(client.redirectMaps(), "another client manages the windows");
    VoltlabProcess app(env);
    QVERIFY(app.start());
    QVERIFY2(client.waitForMapRequest(20000), qPrintable(app.output()));
    QTRY_COMPARE_WITH_TIMEOUT(probe.mode().crtc, QSize(1024, 768), 10000);
    client.killClientOfMappedWindow();
    QVERIFY2(app.waitForExit(15000), "the broken connection did not end it");

    QVERIFY(app.exitedNormally() && app.exitCode() != 0);
    const QStringList lines = ownLines(app.output());
    static const QRegularExpression line(
        QStringLiteral("^voltlab: could not start: Qt ended it; Qt said first: "));
    QVERIFY2(lines.size() == 1 && line.match(lines.first()).hasMatch(), qPrintable(app.output()));
    // The guardian, on a connection of its own, puts the mode back.
    QTRY_COMPARE_WITH_TIMEOUT(xrandrQuery(env), before, 10000);
    QVERIFY(!hasModeRecord(env));
}

QTEST_GUILESS_MAIN(TestX11Phases)
#include "tst_x11phases.moc"
