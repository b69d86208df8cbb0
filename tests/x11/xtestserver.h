// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An X server of the test's own on a free display number, stopped with the
// object. Xorg with the dummy driver can really change modes; Xvfb cannot.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class TestXServer
{
public:
    enum class Kind {
        // Xorg dummy: 1280x1024 and 1024x768, each at 60 and 75 Hz; starts at 1280x1024@60.
        Dummy,
        // Xorg dummy offering 1280x1024@60 and 800x600@60 only: no 1024x768 at all.
        DummyWithout1024x768,
        // Xorg dummy at 1024x720 with video memory for no larger a screen: it
        // refuses to make the screen 1024x768 (and leaves that mode out of its
        // list, so a test adds it with xrandr).
        DummyShortOfMemory,
        // Xvfb, one fixed 1280x1024x24 screen.
        Xvfb,
        // Xvfb with a fixed 800x600x24 screen and no RandR at all.
        XvfbSmallWithoutRandR,
        // XWayland under a headless weston: an X server whose outputs are the
        // Wayland desktop's.
        XWayland,
    };

    explicit TestXServer(Kind kind);
    ~TestXServer();
    TestXServer(const TestXServer &) = delete;
    TestXServer &operator=(const TestXServer &) = delete;

    // Empty once the server accepts connections, otherwise why it could not start.
    QString start();
    void stop();

    QByteArray displayName() const { return ":" + QByteArray::number(m_number); }
    // For an X client of this server: DISPLAY set, Wayland and Qt overrides gone.
    QProcessEnvironment clientEnvironment() const;
    // The server's own log, for failure messages.
    QString log() const;

    // The config files the dummy servers are started with.
    static QByteArray dummyConfig(bool with1024x768);

private:
    QString tryDisplay(const QString &program, int number, bool *numberTaken);
    QString startWeston();

    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_number = -1;
};

// Display numbers :50-:99 with neither a socket nor a lock file, lowest first.
// Only a hint: any server may take it next; a test that needs the number to
// itself holds a DisplayClaim.
int freeDisplayNumber(int from = 50);

// A display number the test holds with no X server on it, the way a server
// holds its own: the lock file in /tmp and the abstract socket, which a chroot
// or container on the same network sees too. While it is held no X server
// starts there, so a program given this DISPLAY reaches the test or nothing.
class DisplayClaim
{
public:
    enum class Kind {
        Dead,      // refuses every connection
        Listening, // takes connections that the test accepts (and never answers)
    };
    explicit DisplayClaim(Kind kind);
    ~DisplayClaim();
    DisplayClaim(const DisplayClaim &) = delete;
    DisplayClaim &operator=(const DisplayClaim &) = delete;

    // -1 where no number in :50-:99 could be had.
    int number() const { return m_number; }
    QString displayName() const { return QStringLiteral(":%1").arg(m_number); }
    // The first connection that comes within the time, -1 for none.
    int accept(int timeoutMs);

private:
    bool take(int number, Kind kind);
    void release();

    int m_number = -1;
    QByteArray m_lockFile;
    QByteArray m_socketFile; // only where the test made it
    int m_abstract = -1;
    int m_file = -1;
};

// In a test function: starts the server, or skips the test with the reason
// when this machine cannot run one.
#define START_X_SERVER(server)                                                                     \
    do {                                                                                           \
        const QString whyNot_ = (server).start();                                                  \
        if (!whyNot_.isEmpty())                                                                    \
            QSKIP(qPrintable(whyNot_));                                                            \
    } while (false)
