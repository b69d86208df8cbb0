// SPDX-License-Identifier: GPL-3.0-or-later
// The real executable on Xorg's dummy driver: the display is 1024x768 while
// the window is open and is put back however the program ends.
#include "xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QTest>

#include <csignal>
#include <optional>

namespace
{
enum class Moment { Idle, Sweep, MessageBox };
enum class Ending { CloseButton, CloseBox };
enum class Screen { Without1024x768, AlreadyAt1024x768 };

QString modeText(const ScreenMode &m)
{
    return QStringLiteral("%1 (%2x%3, screen %4x%5)")
        .arg(m.modeName)
        .arg(m.crtc.width())
        .arg(m.crtc.height())
        .arg(m.screen.width())
        .arg(m.screen.height());
}

// Where a 1008x707 window centred on a w x h screen puts its client area
// when no window manager adds a frame.
QPoint centredAt(QSize screen)
{
    return {qMax(0, (screen.width() - form::kOuterSize.width()) / 2),
            qMax(0, (screen.height() - form::kOuterSize.height()) / 2)};
}
} // namespace

Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Screen)

class TestX11Program : public QObject
{
    Q_OBJECT
private slots:
    void closingRestoresTheMode_data();
    void closingRestoresTheMode();
    void signalsRestoreTheMode_data();
    void signalsRestoreTheMode();
    void displaysLeftAsTheyAre_data();
    void displaysLeftAsTheyAre();
    void noDisplayIsOneLineAndNoCore_data();
    void noDisplayIsOneLineAndNoCore();

private:
    // Started, with its window open at 1024x768 in the middle of the screen.
    bool startAt1024x768(VoltlabProcess &app, const TestXServer &server, XClient &probe);
    // Puts the experiment screen up; its needle's shape at rest comes back.
    NeedleShape showBench(VoltlabProcess &app, XClient &probe);
};

bool TestX11Program::startAt1024x768(VoltlabProcess &app, const TestXServer &server, XClient &probe)
{
    if (const QString why = app.open(); !why.isEmpty()) {
        qWarning().noquote() << why << server.log();
        return false;
    }
    const ScreenMode open = probe.mode();
    if (open.crtc != QSize(1024, 768) || open.screen != QSize(1024, 768)) {
        qWarning().noquote() << "display with the window open:" << modeText(open);
        return false;
    }
    const QRect expected(centredAt(open.screen), form::kClientSize);
    if (app.geometry() != expected) {
        qWarning() << "window at" << app.geometry() << "instead of" << expected;
        return false;
    }
    return true;
}

NeedleShape TestX11Program::showBench(VoltlabProcess &app, XClient &probe)
{
    if (!app.click(form::kExperimentButton))
        return {};
    return waitForRestingNeedle(probe, app.at(form::kNeedleBand), 10000);
}

void TestX11Program::closingRestoresTheMode_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("Закрыть") << Ending::CloseButton;
    QTest::newRow("close box") << Ending::CloseBox;
}

void TestX11Program::closingRestoresTheMode()
{
    QFETCH(Ending, ending);
    START_X_SESSION(TestXServer::Kind::Dummy);
    const ScreenMode modeBefore = probe.mode();
    QCOMPARE(modeBefore.crtc, QSize(1280, 1024));

    VoltlabProcess app(server.clientEnvironment());
    KeepScreenOnFailure keep{probe};
    QVERIFY(startAt1024x768(app, server, probe));

    if (ending == Ending::CloseButton) {
        QVERIFY(app.click(form::kCloseButton));
    } else {
        // What a window manager's close box sends.
        QCOMPARE(runTool(closeWindowHelper(), {QString::number(app.window())},
                         server.clientEnvironment()),
                 0);
    }
    VERIFY_DONE(app.waitForCleanExit());

    const ScreenMode after = probe.mode();
    QVERIFY2(after.crtc == QSize(1280, 1024) && after.screen == QSize(1280, 1024),
             qPrintable(modeText(after)));
    QCOMPARE(after.modeName, modeBefore.modeName);
    QCOMPARE(after.depth, modeBefore.depth);
    QCOMPARE(xrandrCurrentSize(server.clientEnvironment()), QSize(1280, 1024));
}

void TestX11Program::signalsRestoreTheMode_data()
{
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<int>("signalNumber");
    const std::pair<const char *, Moment> moments[] = {
        {"idle", Moment::Idle}, {"sweep", Moment::Sweep}, {"message box", Moment::MessageBox}};
    const std::pair<const char *, int> signals_[] = {
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &[when, moment] : moments)
        for (const auto &[name, number] : signals_)
            QTest::addRow("%s, %s", name, when) << moment << number;
    // The other signals that end a program by default end it the same way.
    const std::pair<const char *, int> others[] = {
        {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}};
    for (const auto &[name, number] : others)
        QTest::addRow("%s, idle", name) << Moment::Idle << number;
}

void TestX11Program::signalsRestoreTheMode()
{
    QFETCH(Moment, moment);
    QFETCH(int, signalNumber);
    START_X_SESSION(TestXServer::Kind::Dummy);

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    QVERIFY(startAt1024x768(app, server, probe));

    if (moment == Moment::Sweep) {
        const NeedleShape rest = showBench(app, probe);
        QVERIFY2(rest.valid(), "no needle on the experiment screen");
        // Task 3 with R1 = R2 = 10: the needle rises to Left 450 in 4-px steps
        // of at least 2 ms, some 100 ms in all, which is not much more than
        // xdotool takes to exit: watch while it runs, and signal as soon as the
        // needle is seen on its way.
        QVERIFY(app.click(form::taskButton(3)));
        QProcess click;
        click.setProcessEnvironment(env);
        click.start(QStringLiteral("xdotool"), clickArguments(app.at(form::kSwitch)));
        int seenAt = -1;
        QElapsedTimer t;
        t.start();
        while (seenAt < 0 && t.elapsed() < 5000) {
            const int left = needleLeft(rest, probe.grab(app.at(form::kNeedleBand)));
            if (left > form::kNeedleBase && left < form::kNeedleBase + 200) {
                ::kill(pid_t(app.pid()), signalNumber);
                seenAt = left;
            }
        }
        QVERIFY(click.waitForFinished(10000));
        QVERIFY2(seenAt > 0, "the needle was never seen between 0 and 10 V");
    } else if (moment == Moment::MessageBox) {
        QVERIFY(showBench(app, probe).valid());
        // Plugs in keys 1-3 of the first box; the fourth is refused with a box.
        for (int n = 1; n <= 4; ++n)
            QVERIFY(app.click(form::keyBox(1, n)));
        QTRY_VERIFY_WITH_TIMEOUT(findWindow(env, form::kBoxTitle) != 0, 10000);
        ::kill(pid_t(app.pid()), signalNumber);
    } else {
        ::kill(pid_t(app.pid()), signalNumber);
    }

    QVERIFY2(app.waitForExit(), "still running after the signal");
    // Ended by the signal as its caller must see, once the program itself has
    // put the mode back: it is back the moment the process is gone.
    QCOMPARE(app.endingSignal(), signalNumber);
    const ScreenMode after = probe.mode();
    QVERIFY2(after.crtc == QSize(1280, 1024) && after.screen == QSize(1280, 1024),
             qPrintable(modeText(after)));
    QCOMPARE(after.modeName, QStringLiteral("1280x1024"));
}

void TestX11Program::displaysLeftAsTheyAre_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::newRow("no 1024x768 mode") << Screen::Without1024x768;
    QTest::newRow("already 1024x768") << Screen::AlreadyAt1024x768;
}

void TestX11Program::displaysLeftAsTheyAre()
{
    QFETCH(Screen, screen);
    START_X_SESSION(screen == Screen::Without1024x768 ? TestXServer::Kind::DummyWithout1024x768
                                                      : TestXServer::Kind::Dummy);
    if (screen == Screen::AlreadyAt1024x768)
        QVERIFY(xrandrSetMode(env, probe.mode().outputName, QStringLiteral("1024x768")));
    const ScreenMode modeBefore = probe.mode();

    VoltlabProcess app(env);
    KeepScreenOnFailure keep{probe};
    VERIFY_DONE(app.open());
    // Any mode set, even a redundant one, would have moved the CRTC's timestamp.
    QCOMPARE(probe.mode().crtcTimestamp, modeBefore.crtcTimestamp);
    QCOMPARE(app.geometry(), QRect(centredAt(modeBefore.screen), form::kClientSize));

    // The program works on: the experiment screen comes up and its switch sweeps.
    const NeedleShape rest = showBench(app, probe);
    QVERIFY(rest.valid());
    QVERIFY(app.click(form::kSwitch));
    QCOMPARE(waitForNeedleAt(probe, rest, app.at(form::kNeedleBand), 350, 10000), 350);

    VERIFY_DONE(app.closeByButton());
    const ScreenMode after = probe.mode();
    QCOMPARE(after.crtcTimestamp, modeBefore.crtcTimestamp);
    QCOMPARE(after.modeName, modeBefore.modeName);
    QCOMPARE(after.screen, modeBefore.screen);
}

void TestX11Program::noDisplayIsOneLineAndNoCore_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("deadDisplay");
    QTest::addColumn<bool>("runtimeDir"); // an empty one of the test's own, else none
    QTest::addColumn<QString>("says");    // in the line, where it must say why
    QTest::newRow("nothing set") << QString() << false << true << QString();
    QTest::newRow("xcb, no DISPLAY") << QStringLiteral("xcb") << false << true << QString();
    // libwayland then says so itself, on standard error.
    QTest::newRow("wayland, no WAYLAND_DISPLAY")
        << QStringLiteral("wayland") << false << false << QStringLiteral("XDG_RUNTIME_DIR");
    QTest::newRow("wayland, an empty XDG_RUNTIME_DIR")
        << QStringLiteral("wayland") << false << true << QString();
    QTest::newRow("DISPLAY of no server") << QString() << true << true << QString();
}

void TestX11Program::noDisplayIsOneLineAndNoCore()
{
    QFETCH(QString, platform);
    QFETCH(bool, deadDisplay);
    QFETCH(bool, runtimeDir);
    QFETCH(QString, says);
    // Without Qt's Wayland plugin Qt would only say that it has none.
    if (platform == QLatin1String("wayland") &&
        QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
            .entryList({QStringLiteral("libqwayland*")})
            .isEmpty())
        QSKIP("no Qt Wayland platform plugin (package qt6-wayland)");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                          "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(v));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Held while the program runs: no other test's server can start there.
    std::optional<DisplayClaim> dead;
    if (deadDisplay) {
        dead.emplace(DisplayClaim::Kind::Dead);
        QVERIFY(dead->number() > 0);
        env.insert(QStringLiteral("DISPLAY"), dead->displayName());
    }
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    if (runtimeDir)
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    const FinishedRun run = runToEnd(env);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit); // no abort, so no core
    QVERIFY(run.exitCode != 0);
    QCOMPARE(run.out, QByteArray());
    // One line of the program's own, nothing of a library's.
    const QByteArray &err = run.err;
    QVERIFY2(err.count('\n') == 1 && err.endsWith('\n') && err.startsWith("voltlab: ") &&
                 err.trimmed().size() > 20,
             err.constData());
    QVERIFY2(err.contains(says.toUtf8()), err.constData());
    QVERIFY(!run.leftFiles);
}

QTEST_GUILESS_MAIN(TestX11Program)
#include "tst_x11program.moc"
