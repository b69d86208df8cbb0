// SPDX-License-Identifier: GPL-3.0-or-later
// The real executable in the set-ups a school has: several monitors, odd
// refresh rates, two starts at once, endings the program cannot handle, small
// and high-DPI screens, and the ways Qt may be told where to start. After each
// run, xrandr lists exactly what it listed before.
#include "xsession.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

// After Qt's headers, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace
{
// These names go into the xrandr arguments and are also the keys into probe.outputs(). A name the
// server does not have gives an empty QRect from QMap::value, which shows up later as a wrong
// size.
const QString kPrimary = QStringLiteral("DUMMY0");
const QString kOther = QStringLiteral("DUMMY1");

// The five navigation buttons in client pixels.
const QRect kNavButtons[] = {{5, 632, 120, 25},
                             {141, 632, 120, 25},
                             {277, 632, 120, 25},
                             {413, 632, 120, 25},
                             {840, 632, 120, 25}};

// Places of the main window that show whether all of it is drawn, in client
// pixels: the title picture, the heading above it, the white strip under the
// screens and the one under the buttons.
// The strips are told from the light grey of the screens only with a tight
// tolerance.
struct Landmark {
    const char *name;
    // Unscaled client pixels; unlikeLandmarks scales it to the size at which the window is shown.
    QRect area;
    // Handed to matchShare with the area: 48 for the picture and the heading, 6 for the two
    // strips.
    int tolerance;
};
const Landmark kLandmarks[] = {{"title picture", {96, 142, 244, 246}, 48},
                               {"heading", {140, 40, 240, 34}, 48},
                               {"strip under the screens", {0, 619, 992, 11}, 6},
                               {"strip under the buttons", {0, 659, 992, 10}, 6}};

// Scales the edges, not the size, so areas that touch still touch after rounding. QRect's right
// and bottom are inclusive, hence the + 1 before scaling and the - 1 after. At 0.5 the strip at y
// 619, 11 high, has its edges 619 and 630 go to 310 and 315, so it covers rows 310 to 314.
QRect scaledBy(const QRect &r, double f)
{
    return QRect(QPoint(qRound(r.left() * f), qRound(r.top() * f)),
                 QPoint(qRound((r.right() + 1) * f) - 1, qRound((r.bottom() + 1) * f) - 1));
}

// The client area once the first frame is on the screen: the same in two
// grabs running.
QImage settledGrab(const XClient &probe, const QRect &area)
{
    QImage last = probe.grab(area);
    // At most 50 rounds of 100 ms, so about five seconds before giving up.
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(100);
        const QImage now = probe.grab(area);
        // Two equal grabs alone would also come from a window that is mapped but not painted yet,
        // so a minimum of ink is asked for as well.
        if (now == last && countInk(now) > 1000)
            return now;
        last = now;
    }
    // A null image means the picture never settled; callers test for it with isNull().
    return {};
}

// The window as drawn at its own size, on a 1024 x 768 screen.
QImage normalSizeWindow()
{
    static QImage cached;
    if (!cached.isNull())
        return cached;
    TestXServer server(TestXServer::Kind::Dummy);
    if (!server.start().isEmpty())
        return {};
    XClient probe(server.displayName());
    VoltlabProcess app(server.clientEnvironment());
    if (!probe.isOpen() || !app.open().isEmpty() || app.geometry().size() != form::kClientSize)
        return {};
    cached = settledGrab(probe, app.geometry());
    app.closeByButton();
    return cached;
}

// Landmarks of `shown` unlike those of the normal-size window scaled to the
// same size; empty when each matches.
QStringList unlikeLandmarks(const QImage &shown, const QImage &normal)
{
    // Taken from the widths alone; the picture below is stretched to the exact size of the shown
    // one, so the same rectangle cuts the same part out of both.
    const double f = shown.width() / double(normal.width());
    const QImage expected =
        normal.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QStringList unlike;
    for (const Landmark &l : kLandmarks) {
        const QRect r = scaledBy(l.area, f);
        const double share = matchShare(shown.copy(r), expected.copy(r), l.tolerance);
        qInfo().noquote() << l.name << "alike" << share;
        // A tenth of the pixels may differ, since a window drawn at another scale is not pixel for
        // pixel the normal one shrunk.
        if (share < 0.9)
            unlike << QStringLiteral("%1 (%2 alike)").arg(QString::fromUtf8(l.name)).arg(share);
    }
    return unlike;
}
} // namespace

namespace
{
// Openbox managing the test's server, with a home of its own; empty once it
// manages, else why not.
QString startOpenbox(QProcessEnvironment &env, const QTemporaryDir &home, QProcess &openbox)
{
    const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (wm.isEmpty())
        return QStringLiteral("openbox is not installed (package openbox)");
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    openbox.setProcessEnvironment(env);
    openbox.start(wm, {});
    if (!openbox.waitForStarted())
        return QStringLiteral("openbox does not start");
    // Managing once it names itself on the root window.
    auto managing = [&] {
        QByteArray out;
        return runTool(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, env,
                       &out) == 0 &&
               out.contains("window id");
    };
    return QTest::qWaitFor(managing, 10000) ? QString() : QStringLiteral("openbox never managed");
}

// Watches the root window for the requests clients send the window manager,
// as a pager would see them beside it.
class WindowManagerRequests
{
public:
    explicit WindowManagerRequests(const QByteArray &displayName)
        : m_dpy(XOpenDisplay(displayName.constData()))
    {
        if (m_dpy) {
            XSelectInput(m_dpy, DefaultRootWindow(m_dpy), SubstructureNotifyMask);
            XSync(m_dpy, False);
        }
    }
    ~WindowManagerRequests()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    WindowManagerRequests(const WindowManagerRequests &) = delete;
    WindowManagerRequests &operator=(const WindowManagerRequests &) = delete;

    // Whether a client has asked, since the watch began, to activate `window`.
    bool activationAsked(unsigned long window)
    {
        if (!m_dpy)
            return false;
        const Atom active = XInternAtom(m_dpy, "_NET_ACTIVE_WINDOW", False);
        while (XPending(m_dpy)) {
            XEvent e;
            XNextEvent(m_dpy, &e);
            if (e.type == ClientMessage && e.xclient.message_type == active &&
                e.xclient.window == window)
                m_asked = true;
        }
        return m_asked;
    }

private:
    Display *m_dpy;
    bool m_asked = false;
};

// The window the window manager has made active, 0 for none.
unsigned long activeWindow(const QProcessEnvironment &env)
{
    QByteArray out;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, env, &out);
    return out.trimmed().toULong();
}
} // namespace

Q_DECLARE_METATYPE(TestXServer::Kind)

class TestX11Setups : public QObject
{
    Q_OBJECT
private slots:
    void layoutComesBack_data();
    void layoutComesBack();
    void secondStartRaisesTheFirst_data();
    void secondStartRaisesTheFirst();
    void uncaughtEndingsGiveTheModeBack_data();
    void uncaughtEndingsGiveTheModeBack();
    void bothKilledThenNextStartGivesItBack();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void centredWithTheWindowManagersFrame();
    void startsWhereQtStarts_data();
    void startsWhereQtStarts();
};

void TestX11Setups::layoutComesBack_data()
{
    // One row is a list of xrandr calls, run in order. The order counts: a mode has to exist and
    // be added to an output before that output can be switched to it.
    QTest::addColumn<QList<QStringList>>("setup");
    const QStringList other1280{QStringLiteral("--addmode"), kOther, QStringLiteral("1280x1024")};
    // The rate follows from the timings: 129.60 MHz over 1688 x 1066 pixels in all is about 72 Hz.
    // Going back to just any 1280x1024 mode would not give the same listing.
    QTest::newRow("1280x1024 at 72 Hz")
        << QList<QStringList>{{"--newmode", "1280x1024_72", "129.60", "1280", "1328", "1440",
                               "1688", "1024", "1025", "1028", "1066", "+hsync", "+vsync"},
                              {"--addmode", kPrimary, "1280x1024_72"},
                              {"--output", kPrimary, "--mode", "1280x1024_72"}};
    QTest::newRow("primary right of another")
        << QList<QStringList>{other1280,
                              {"--output", kOther, "--mode", "1280x1024", "--left-of", kPrimary},
                              {"--output", kPrimary, "--primary"}};
    QTest::newRow("primary left of another")
        << QList<QStringList>{other1280,
                              {"--output", kOther, "--mode", "1280x1024", "--right-of", kPrimary},
                              {"--output", kPrimary, "--primary"}};
    QTest::newRow("another below the primary")
        << QList<QStringList>{other1280,
                              {"--output", kOther, "--mode", "1280x1024", "--below", kPrimary},
                              {"--output", kPrimary, "--primary"}};
    // The mirror gets 1024x768 as well, so that it has the mode it needs to go on showing the same
    // area as the primary while the program runs.
    QTest::newRow("projector mirroring the primary")
        << QList<QStringList>{other1280,
                              {"--addmode", kOther, "1024x768"},
                              {"--output", kOther, "--mode", "1280x1024", "--same-as", kPrimary},
                              {"--output", kPrimary, "--primary"}};
}

void TestX11Setups::layoutComesBack()
{
    QFETCH(QList<QStringList>, setup);
    START_X_SESSION(TestXServer::Kind::Dummy);
    for (const QStringList &args : setup)
        QVERIFY2(xrandr(env, args), qPrintable(args.join(QLatin1Char(' '))));
    before = xrandrQuery(env);
    const QMap<QString, QRect> was = probe.outputs();
    const QRect primaryWas = was.value(kPrimary);

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open());
    const QMap<QString, QRect> during = probe.outputs();
    const QSize screen = probe.mode().screen;
    qInfo().noquote() << "before:" << describeOutputs(was)
                      << "| running:" << describeOutputs(during) << "screen" << screen << "| window"
                      << app.geometry();
    const QRect primary = during.value(kPrimary);
    QCOMPARE(primary.size(), QSize(1024, 768));
    QVERIFY2(primary.contains(app.geometry()), qPrintable(describeOutputs(during)));
    QVERIFY2(outputsTile(during, screen), qPrintable(describeOutputs(during)));
    QCOMPARE(QRect(QPoint(0, 0), screen), std::accumulate(during.begin(), during.end(), QRect(),
                                                          [](QRect a, QRect b) { return a | b; }));
    // A mirror shows the same picture as the primary.
    if (was.contains(kOther) && was.value(kOther) == primaryWas)
        QCOMPARE(during.value(kOther), primary);

    VERIFY_DONE(app.closeByButton());
    QCOMPARE(xrandrQuery(env), before);
}

void TestX11Setups::secondStartRaisesTheFirst_data()
{
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::addColumn<bool>("minimised"); // by a window manager, else unmapped with none
    QTest::newRow("first closes first") << true << false;
    QTest::newRow("second closes first") << false << false;
    QTest::newRow("minimised by the window manager") << true << true;
}

void TestX11Setups::secondStartRaisesTheFirst()
{
    QFETCH(bool, firstClosesFirst);
    QFETCH(bool, minimised);
    START_X_SESSION(TestXServer::Kind::Dummy);
    QTemporaryDir home;
    QProcess wm;
    if (minimised) {
        const QString whyNot = startOpenbox(env, home, wm);
        if (!whyNot.isEmpty())
            QSKIP(qPrintable(whyNot));
        before = xrandrQuery(env);
    }

    VoltlabProcess first(env);
    VERIFY_DONE(first.open());
    const ScreenMode running = probe.mode();
    QCOMPARE(running.crtc, QSize(1024, 768));
    // Something covers the first window; the second start must bring it back up.
    QVERIFY(runTool(QStringLiteral("xdotool"),
                    {minimised ? QStringLiteral("windowminimize") : QStringLiteral("windowunmap"),
                     QString::number(first.window())},
                    env) == 0);
    QTRY_VERIFY(findWindow(env, form::kTitle) == 0);

    WindowManagerRequests requests(server.displayName());
    VoltlabProcess second(env);
    QVERIFY(second.start());
    QTRY_VERIFY_WITH_TIMEOUT(findWindow(env, form::kTitle) == first.window(), 10000);
    // Given back by the window manager, as asked: shown, and the one that has
    // the focus.
    if (minimised) {
        QTRY_VERIFY(requests.activationAsked(first.window()));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(env), first.window(), 5000);
    }
    if (!firstClosesFirst)
        VERIFY_DONE(second.waitForCleanExit());
    QCOMPARE(probe.mode().crtcTimestamp, running.crtcTimestamp); // the display was not touched
    // Framed by the window manager, the window is closed as it closes it.
    if (minimised)
        QCOMPARE(runTool(closeWindowHelper(), {QString::number(first.window())}, env), 0);
    else
        QVERIFY(first.click(form::kCloseButton));
    VERIFY_DONE(first.waitForCleanExit());
    VERIFY_DONE(second.waitForCleanExit());
    QCOMPARE(xrandrQuery(env), before);
    if (minimised) {
        wm.terminate();
        wm.waitForFinished(5000);
    }
}

// SIGKILL cannot be caught at all; the other two are what a failed assertion and a bad memory
// access raise.
void TestX11Setups::uncaughtEndingsGiveTheModeBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGABRT") << int(SIGABRT);
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
}

void TestX11Setups::uncaughtEndingsGiveTheModeBack()
{
    QFETCH(int, signalNumber);
    START_X_SESSION(TestXServer::Kind::Dummy);

    VoltlabProcess app(crashingAsCrashes(env));
    VERIFY_DONE(app.open());
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    VERIFY_DONE(app.endBy(signalNumber));
    QTRY_COMPARE_WITH_TIMEOUT(xrandrQuery(env), before, 5000);
}

void TestX11Setups::bothKilledThenNextStartGivesItBack()
{
    START_X_SESSION(TestXServer::Kind::Dummy);
    {
        VoltlabProcess app(env);
        VERIFY_DONE(app.open());
        const qint64 guardian = app.guardianPid();
        if (guardian > 0)
            ::kill(pid_t(guardian), SIGKILL);
        VERIFY_DONE(app.endBy(SIGKILL));
    }
    QTest::qWait(300);
    QCOMPARE(probe.mode().crtc, QSize(1024, 768)); // nobody left to put it back

    VoltlabProcess next(env);
    VERIFY_DONE(next.open());
    QCOMPARE(probe.mode().crtc, QSize(1024, 768));
    VERIFY_DONE(next.closeByButton());
    QCOMPARE(xrandrQuery(env), before);
}

void TestX11Setups::windowFitsTheScreen_data()
{
    QTest::addColumn<TestXServer::Kind>("kind"); // the dummy without 1024x768 is a netbook
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("xftDpi");
    QTest::addColumn<int>("ending"); // 0: "Закрыть", -1: the close box, else a signal
    const auto netbook = TestXServer::Kind::DummyWithout1024x768;
    QTest::newRow("1024x600 netbook") << netbook << QString() << QString() << 0;
    // Shown scaled, the window that stands for the main window ends it as its own would.
    QTest::newRow("1024x600 netbook, close box") << netbook << QString() << QString() << -1;
    QTest::newRow("1024x600 netbook, SIGTERM") << netbook << QString() << QString() << int(SIGTERM);
    QTest::newRow("QT_SCALE_FACTOR=2")
        << TestXServer::Kind::Dummy << QStringLiteral("2") << QString() << 0;
    QTest::newRow("Xft.dpi 192") << TestXServer::Kind::Dummy << QString() << QStringLiteral("192")
                                 << 0;
    // No mode to change: the window fits the screen as it is.
    QTest::newRow("800x600 without RandR")
        << TestXServer::Kind::XvfbSmallWithoutRandR << QString() << QString() << 0;
}

void TestX11Setups::windowFitsTheScreen()
{
    QFETCH(TestXServer::Kind, kind);
    QFETCH(QString, scale);
    QFETCH(QString, xftDpi);
    QFETCH(int, ending);
    const bool netbook = kind == TestXServer::Kind::DummyWithout1024x768;
    START_X_SESSION(kind);
    if (netbook) {
        QVERIFY(xrandr(env, {"--newmode", "1024x600", "49.00", "1024", "1072", "1168", "1312",
                             "600", "603", "613", "624", "-hsync", "+vsync"}));
        QVERIFY(xrandr(env, {"--addmode", kPrimary, "1024x600"}));
        QVERIFY(xrandr(env, {"--output", kPrimary, "--mode", "1024x600"}));
    }
    if (!xftDpi.isEmpty()) {
        QProcess xrdb;
        xrdb.setProcessEnvironment(env);
        xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
        xrdb.write(QStringLiteral("Xft.dpi: %1\n").arg(xftDpi).toLatin1());
        xrdb.closeWriteChannel();
        QVERIFY(xrdb.waitForFinished(10000) && xrdb.exitCode() == 0);
    }
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    before = xrandrQuery(env);

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open());
    const QRect screen(QPoint(0, 0), probe.mode().screen);
    const QRect window = app.geometry();
    const double f = window.width() / double(form::kClientSize.width());
    qInfo() << "screen" << screen.size() << "window" << window << "scale" << f;
    QVERIFY2(screen.contains(window), qPrintable(QStringLiteral("scale %1").arg(f)));
    for (const QRect &b : kNavButtons) {
        const QRect onScreen(window.topLeft() + QPoint(int(b.x() * f), int(b.y() * f)),
                             QSize(int(b.width() * f), int(b.height() * f)));
        QVERIFY2(screen.contains(onScreen), qPrintable(QStringLiteral("scale %1").arg(f)));
    }
    // All of the window is drawn, at its scale: what lies inside the screen
    // can be seen, not only clicked.
    const QImage normal = normalSizeWindow();
    QVERIFY2(!normal.isNull(), "no picture of the normal-size window");
    const QImage shown = settledGrab(probe, window);
    QVERIFY2(!shown.isNull(), "the window is not drawn");
    const QStringList unlike = unlikeLandmarks(shown, normal);
    if (!unlike.isEmpty())
        saveForDiagnosis(shown,
                         QStringLiteral("unlike-%1x%2").arg(window.width()).arg(window.height()));
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike.join(QStringLiteral(", "))));
    // Each button with its caption's letters, "Закрыть" among them. Text drawn
    // at a smaller size is not the picture of it shrunk, so letters are counted.
    for (const QRect &b : kNavButtons) {
        const QRect caption = b.adjusted(8, 4, -8, -4);
        const int ink = countInk(shown.copy(scaledBy(caption, f)));
        const int normalInk = countInk(normal.copy(caption));
        QVERIFY2(ink >= normalInk * f * f / 2,
                 qPrintable(QStringLiteral("the button at %1,%2 shows %3 caption pixels of %4")
                                .arg(b.x())
                                .arg(b.y())
                                .arg(ink)
                                .arg(normalInk)));
    }
    const QRect close = kNavButtons[4];
    if (ending > 0) {
        VERIFY_DONE(app.endBy(ending));
    } else {
        if (ending == 0)
            QVERIFY(clickAt(env, window.topLeft() + QPoint(int(close.center().x() * f),
                                                           int(close.center().y() * f))));
        else
            QCOMPARE(runTool(closeWindowHelper(), {QString::number(app.window())}, env), 0);
        VERIFY_DONE(app.waitForCleanExit());
    }
    QCOMPARE(xrandrQuery(env), before);
}

void TestX11Setups::centredWithTheWindowManagersFrame()
{
    START_X_SESSION(TestXServer::Kind::Dummy);
    QTemporaryDir home;
    QProcess openbox;
    const QString whyNot = startOpenbox(env, home, openbox);
    if (!whyNot.isEmpty())
        QSKIP(qPrintable(whyNot));
    before = xrandrQuery(env);

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open());
    // left, right, top, bottom, as the window manager draws them
    auto extents = [&]() -> QList<int> {
        QByteArray out;
        runTool(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(app.window()),
                 QStringLiteral("_NET_FRAME_EXTENTS")},
                env, &out);
        const qsizetype eq = out.indexOf('=');
        QList<int> v;
        if (eq > 0)
            for (const QByteArray &n : out.mid(eq + 1).split(','))
                v << n.trimmed().toInt();
        return v.size() == 4 ? v : QList<int>();
    };
    // Where the client area really is: xdotool counts a reparented window's
    // frame twice, xwininfo does not.
    auto clientArea = [&] {
        QByteArray out;
        runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(app.window())},
                env, &out);
        auto value = [&](const char *key) {
            const qsizetype at = out.indexOf(key);
            return at < 0 ? -1 : out.mid(at + qstrlen(key)).split('\n').first().trimmed().toInt();
        };
        return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"),
                     value("Width:"), value("Height:"));
    };
    QRect frame;
    auto centred = [&] {
        const QList<int> e = extents();
        const QRect client = clientArea();
        if (e.isEmpty() || !client.isValid())
            return false;
        frame = client.adjusted(-e[0], -e[2], e[1], e[3]);
        return qAbs(frame.left() - (1023 - frame.right())) <= 1 &&
               qAbs(frame.top() - (767 - frame.bottom())) <= 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(centred(),
                              qPrintable(QStringLiteral("frame %1x%2+%3+%4")
                                             .arg(frame.width())
                                             .arg(frame.height())
                                             .arg(frame.x())
                                             .arg(frame.y())),
                              5000);
    qInfo() << "frame" << frame << "extents" << extents();
    QVERIFY(clickAt(env, clientArea().topLeft() + form::kCloseButton));
    VERIFY_DONE(app.waitForCleanExit());
    QCOMPARE(xrandrQuery(env), before);
    openbox.terminate();
    openbox.waitForFinished(5000);
}

void TestX11Setups::startsWhereQtStarts_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The value for QT_QPA_PLATFORM; empty leaves the variable unset.
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("starts");
    QTest::newRow("-platform offscreen")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << QString()
        << false << QString() << true;
    // The @ stands for the session's display, whose number is known only once the server runs.
    // DISPLAY is taken away in this row, so the argument alone can lead to the server.
    QTest::newRow("-display :N") << QStringList{QStringLiteral("-display"), QStringLiteral("@")}
                                 << QString() << false << QString() << true;
    // Qt tries the platforms of such a list in turn, so the start has to get past the first to
    // reach the X server.
    QTest::newRow("wayland;xcb with DISPLAY")
        << QStringList() << QStringLiteral("wayland;xcb") << true << QString() << true;
    QTest::newRow("stale WAYLAND_DISPLAY, no DISPLAY")
        << QStringList() << QString() << false << QStringLiteral("wayland-stale") << false;
}

void TestX11Setups::startsWhereQtStarts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(bool, withDisplay);
    QFETCH(QString, wayland);
    QFETCH(bool, starts);
    START_X_SESSION(TestXServer::Kind::Dummy);
    const QString display = QString::fromLatin1(server.displayName());
    for (QString &a : arguments)
        a.replace(QLatin1Char('@'), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!withDisplay)
        env.remove(QStringLiteral("DISPLAY"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!wayland.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);

    if (starts) {
        VoltlabProcess app(env);
        QVERIFY(app.start({}, arguments));
        // Running after a while, its window up where it has one.
        QVERIFY2(!app.waitForExit(3000), qPrintable(app.output()));
        if (!arguments.contains(QStringLiteral("offscreen")))
            QVERIFY(findWindow(server.clientEnvironment(), form::kTitle) != 0);
        VERIFY_DONE(app.endBy(SIGTERM));
        return;
    }
    const FinishedRun run = runToEnd(env, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit); // no abort, so no core
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.count('\n') == 1 && run.err.endsWith('\n') && run.err.trimmed().size() > 10,
             run.err.constData());
    QVERIFY(!run.leftFiles);
}

// The test process gets no GUI application, so it needs no display itself; windows belong to the
// programs it starts.
QTEST_GUILESS_MAIN(TestX11Setups)
#include "tst_x11setups.moc"
