// SPDX-License-Identifier: GPL-3.0-or-later
// --help, --version and a mistyped option on Xorg's dummy driver, which can
// really change modes: the program prints and ends, and the X server sees no
// window of its and no mode set.
#include "x11testing.h"
#include "xtestserver.h"

#include <QTest>

#include <X11/Xlib.h>

#include <memory>

namespace
{
// Watches the root window for windows made on the server, by anyone.
class WindowWatch
{
public:
    explicit WindowWatch(const QByteArray &display) : m_dpy(XOpenDisplay(display.constData()))
    {
        if (m_dpy) {
            XSelectInput(m_dpy, DefaultRootWindow(m_dpy), SubstructureNotifyMask);
            XSync(m_dpy, True);
        }
    }
    ~WindowWatch()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    bool isOpen() const { return m_dpy; }
    // Windows created, mapped or reconfigured under the root since the last call.
    int events()
    {
        XSync(m_dpy, False);
        int n = 0;
        while (XPending(m_dpy)) {
            XEvent e;
            XNextEvent(m_dpy, &e);
            ++n;
        }
        return n;
    }

private:
    Display *m_dpy;
};
} // namespace

class TestX11CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void printsAndTouchesNoDisplay_data();
    void printsAndTouchesNoDisplay();

private:
    std::unique_ptr<TestXServer> m_server;
};

void TestX11CommandLine::initTestCase()
{
    m_server = std::make_unique<TestXServer>(TestXServer::Kind::Dummy);
    START_X_SERVER(*m_server);
}

void TestX11CommandLine::printsAndTouchesNoDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a pattern the whole standard output matches
    QTest::addColumn<QString>("err"); // the same for the standard error
    const QString version = QStringLiteral(VOLTLAB_VERSION);
    // The options, then what to do about the display and the environment.
    const QString helpOut = QStringLiteral("^Usage: \\S*voltlab \\[options\\]\\n(.*\\n)*"
                                           "  -h, --help .*\\n  -v, --version .*\\n\\n"
                                           "(.*\\n)*.*xrandr --auto.*\\n(.*\\n)*.*Wayland.*\\n"
                                           "(.*\\n)*  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 .*\\n"
                                           "(.*\\n)*.*teachers-guide\\.md.*\\n$");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << helpOut << "^$";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << helpOut << "^$";
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("^voltlab %1\\n$").arg(version) << "^$";
    QTest::newRow("Qt option and -v") << QStringList{"-style", "Fusion", "-v"} << 0
                                      << QStringLiteral("^voltlab %1\\n$").arg(version) << "^$";
    QTest::newRow("--bogus") << QStringList{"--bogus"} << 1 << "^$"
                             << "^voltlab: Unknown option 'bogus'\\. Try 'voltlab --help'\\.\\n$";
    QTest::newRow("--bogus with --help") << QStringList{"--help", "--bogus"} << 1 << "^$"
                                         << "^voltlab: Unknown option 'bogus'.*\\n$";
    QTest::newRow("a file name") << QStringList{"lab.txt"} << 1 << "^$"
                                 << "^voltlab: unexpected argument 'lab\\.txt'.*\\n$";
}

void TestX11CommandLine::printsAndTouchesNoDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    XClient probe(m_server->displayName());
    WindowWatch watch(m_server->displayName());
    QVERIFY(probe.isOpen() && watch.isOpen());
    const ScreenMode before = probe.mode();
    QVERIFY(before.valid);
    QCOMPARE(watch.events(), 0);

    const FinishedRun run = runToEnd(m_server->clientEnvironment(), args);
    QVERIFY2(run.finished, "the program is still running");
    QCOMPARE(run.status, QProcess::NormalExit);
    const QString stdOut = QString::fromUtf8(run.out);
    const QString stdErr = QString::fromUtf8(run.err);
    QCOMPARE(run.exitCode, status);
    QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), qPrintable(stdOut));
    QVERIFY2(QRegularExpression(err).match(stdErr).hasMatch(), qPrintable(stdErr));

    // Qt's X connection makes windows of its own at once; none appeared.
    QCOMPARE(watch.events(), 0);
    const ScreenMode after = probe.mode();
    QCOMPARE(after.crtc, before.crtc);
    QCOMPARE(after.modeName, before.modeName);
    QCOMPARE(after.crtcTimestamp, before.crtcTimestamp);
}

QTEST_MAIN(TestX11CommandLine)
#include "tst_x11commandline.moc"
