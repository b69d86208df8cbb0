// SPDX-License-Identifier: GPL-3.0-or-later
#include "xtestserver.h"

#include "processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// Replaces any old content. A short write counts as failure too, because write() returns the bytes
// taken, or -1 on error.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A file that cannot be opened reads as empty, just like an empty one. startWeston() leans on this
// while weston has not yet created its log.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// The server binary itself rather than Debian's setuid wrapper: the wrapper
// refuses non-console users, and the dummy driver needs no privileges.
QString xorgProgram()
{
    // The fixed paths come first and PATH is the last resort; the result is empty when neither has
    // an Xorg.
    for (const char *p : {"/usr/lib/xorg/Xorg", "/usr/libexec/Xorg"})
        if (QFileInfo(QString::fromLatin1(p)).isExecutable())
            return QString::fromLatin1(p);
    return QStandardPaths::findExecutable(QStringLiteral("Xorg"));
}

} // namespace

namespace
{
// X servers listen on abstract sockets too, which a chroot or a container that
// shares the network namespace sees without seeing their files in /tmp.
QByteArray abstractSocketsInUse()
{
    // The kernel lists abstract names here with a leading '@'. If the file cannot be read, the
    // result is empty and freeDisplayNumber() goes by the files in /tmp alone.
    QFile f(QStringLiteral("/proc/net/unix"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Nothing is reserved here: another server can still take the number before ours starts, which
// start() handles by asking again from the next one.
int freeDisplayNumber(int from)
{
    const QByteArray sockets = abstractSocketsInUse();
    for (int n = from; n < 100; ++n) {
        // The newline ends the name, so a socket X500 does not make 50 look taken.
        const QByteArray name = "@/tmp/.X11-unix/X" + QByteArray::number(n) + '\n';
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !sockets.contains(name))
            return n;
    }
    return -1;
}

namespace
{
QByteArray socketPath(int number)
{
    return "/tmp/.X11-unix/X" + QByteArray::number(number);
}

// A socket bound to the name (abstract where it starts with a NUL); -1 where
// the name is taken.
int bindUnix(const QByteArray &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(name.size()));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An X server's lock file with this process's pid, written whole under a name
// of its own and linked into place, so that it appears at once or not at all;
// false where there is one already.
bool makeLockFile(const QByteArray &path)
{
    QByteArray draft = "/tmp/.voltlab-lock-XXXXXX";
    const int fd = ::mkstemp(draft.data());
    if (fd < 0)
        return false;
    char pid[16];
    const int n = std::snprintf(pid, sizeof pid, "%10ld\n", long(::getpid()));
    const bool written = ::write(fd, pid, std::size_t(n)) == n && ::fchmod(fd, 0444) == 0;
    ::close(fd);
    const bool linked = written && ::link(draft.constData(), path.constData()) == 0;
    ::unlink(draft.constData());
    return linked;
}
} // namespace

DisplayClaim::DisplayClaim(Kind kind)
{
    for (int n = freeDisplayNumber(); n > 0 && m_number < 0; n = freeDisplayNumber(n + 1))
        take(n, kind);
}

DisplayClaim::~DisplayClaim()
{
    release();
}

bool DisplayClaim::take(int number, Kind kind)
{
    const QByteArray lock = "/tmp/.X" + QByteArray::number(number) + "-lock";
    if (!makeLockFile(lock))
        return false;
    m_lockFile = lock;
    // Where X servers on Linux listen first, and their clients connect first.
    m_abstract = bindUnix('\0' + socketPath(number));
    if (m_abstract < 0) {
        release();
        return false;
    }
    m_number = number;
    if (kind == Kind::Dead)
        return true; // bound and not listening: every connection is refused
    ::listen(m_abstract, 8);
    // For clients that only know the file. A file left there by a server that
    // died is not the test's to delete: those clients are then refused.
    if (::mkdir("/tmp/.X11-unix", 01777) == 0)
        ::chmod("/tmp/.X11-unix", 01777);
    m_file = bindUnix(socketPath(number));
    if (m_file >= 0) {
        m_socketFile = socketPath(number);
        ::listen(m_file, 8);
    }
    return true;
}

void DisplayClaim::release()
{
    for (int *fd : {&m_abstract, &m_file})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    // The socket file goes while the lock still keeps every server away.
    if (!m_socketFile.isEmpty())
        ::unlink(m_socketFile.constData());
    if (!m_lockFile.isEmpty())
        ::unlink(m_lockFile.constData());
    m_socketFile.clear();
    m_lockFile.clear();
    m_number = -1;
}

int DisplayClaim::accept(int timeoutMs)
{
    pollfd waiting[2] = {{m_abstract, POLLIN, 0}, {m_file, POLLIN, 0}};
    const nfds_t count = m_file >= 0 ? 2 : 1;
    if (m_abstract < 0 || ::poll(waiting, count, timeoutMs) < 1)
        return -1;
    const int ready = (waiting[0].revents & POLLIN) ? m_abstract : m_file;
    return ::accept4(ready, nullptr, nullptr, SOCK_CLOEXEC);
}

namespace
{
// Input devices stay off so a test server never takes the machine's keyboard;
// the dummy card has `videoRamKiB` of memory for the screen.
QByteArray flagsAndDevice(int videoRamKiB)
{
    // The text stops right after `VideoRam ` so that the number completes that line.
    return QByteArray(R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam )") +
           QByteArray::number(videoRamKiB) + "\nEndSection\n";
}

// The one screen, at depth 24, with `modes` to choose from.
QByteArray screenSection(const char *modes)
{
    // `modes` must arrive already quoted, as in "1280x1024" "800x600". The Device and Monitor
    // names here have to match the Identifier lines of the other sections.
    return QByteArray(R"(Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes )") +
           modes + "\n    EndSubSection\nEndSection\n";
}
} // namespace

QByteArray TestXServer::dummyConfig(bool with1024x768)
{
    QByteArray conf = flagsAndDevice(65536);
    if (with1024x768) {
        // Refresh is the pixel clock over the total width times the total height: 108.00 MHz /
        // (1688 x 1066) is 60 Hz, and 135.00 MHz over the same totals is 75 Hz.
        conf += R"(Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "1280x1024_75" 135.00 1280 1296 1440 1688 1024 1025 1028 1066 +hsync +vsync
    Modeline "1024x768_75" 78.75 1024 1040 1136 1312 768 769 772 800 +hsync +vsync
EndSection
)";
    } else {
        // The driver adds every built-in mode the monitor's ranges allow; these
        // ranges let through 1280x1024@60 and 800x600@60 and no 1024x768.
        conf += R"(Section "Monitor"
    Identifier "monitor"
    HorizSync 37.5 - 38.0, 63.5 - 64.5
    VertRefresh 59.5 - 60.5
    Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
)";
    }
    return conf +
           screenSection(with1024x768 ? R"("1280x1024" "1024x768")" : R"("1280x1024" "800x600")");
}

namespace
{
// 1024 x 720 at 32 bits a pixel is 2880 KiB; 1024 x 768 would be 3072.
QByteArray shortOfMemoryConfig()
{
    // 3000 KiB lies between those two sizes, so the 1024x720 screen fits and a 1024x768 one does
    // not.
    return flagsAndDevice(3000) + R"(Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1024x720" 60.00 1024 1072 1176 1328 720 723 733 748 -hsync +vsync
EndSection
)" + screenSection(R"("1024x720")");
}
} // namespace

TestXServer::TestXServer(Kind kind) : m_kind(kind) {}

TestXServer::~TestXServer()
{
    // Ends the server while m_dir still exists, since its config and logs live there.
    stop();
}

void TestXServer::stop()
{
    // Covers a server that never started, one that has already exited and a second call.
    if (m_server.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets an X server remove its lock file and socket; SIGKILL would leave them behind
    // and the number would look taken. It is therefore the fallback after 10 seconds.
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QProcessEnvironment TestXServer::clientEnvironment() const
{
    QProcessEnvironment env = detachedEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(displayName()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + QStringLiteral("/runtime"));
    // No session bus: Qt would otherwise try to start one for every program run.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + m_dir.path() + QStringLiteral("/runtime/no-bus"));
    // Nobody's fontconfig settings or caches.
    env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
    return env;
}

QString TestXServer::log() const
{
    const QString xorgLog = readFile(m_dir.filePath(QStringLiteral("Xorg.log")));
    const QString err = readFile(m_dir.filePath(QStringLiteral("server.stderr")));
    if (m_kind == Kind::Xvfb || m_kind == Kind::XvfbSmallWithoutRandR)
        return err;
    // Xorg's own errors are the (EE) lines; the rest is noise in a test log.
    QStringList errors;
    for (const QString &line : xorgLog.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("(EE)")) && !line.contains(QLatin1String("dbus")) &&
            !line.contains(QLatin1String("module \"mouse\"")) &&
            !line.contains(QLatin1String("module \"kbd\"")))
            errors << line.trimmed();
    return errors.isEmpty() ? err.trimmed() : errors.join(QLatin1Char('\n'));
}

QString TestXServer::start()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary directory for the server's files");
    QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (m_kind == Kind::XWayland)
        return startWeston();
    QString program;
    if (m_kind == Kind::Xvfb || m_kind == Kind::XvfbSmallWithoutRandR) {
        program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return QStringLiteral("Xvfb is not installed (package xvfb)");
    } else {
        program = xorgProgram();
        if (program.isEmpty())
            return QStringLiteral("Xorg is not installed (package xserver-xorg-core)");
        // Our own (empty) config directory, so the machine's xorg.conf.d stays out.
        const QString confd = m_dir.filePath(QStringLiteral("xorg.conf.d"));
        QDir().mkpath(confd);
        if (!writeFile(confd + QStringLiteral("/README.conf"), "# intentionally empty\n") ||
            !writeFile(m_dir.filePath(QStringLiteral("xorg.conf")),
                       m_kind == Kind::DummyShortOfMemory ? shortOfMemoryConfig()
                                                          : dummyConfig(m_kind == Kind::Dummy)))
            return QStringLiteral("cannot write the Xorg config");
    }

    for (int n = freeDisplayNumber(); n > 0; n = freeDisplayNumber(n + 1)) {
        bool taken = false;
        const QString why = tryDisplay(program, n, &taken);
        if (why.isEmpty())
            return {};
        if (!taken)
            return why;
        // Another server took the number between our look and its start: next one.
    }
    return QStringLiteral("no free display number in :50-:99");
}

QString TestXServer::startWeston()
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        return QStringLiteral("weston is not installed (package weston)");
    if (QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty())
        return QStringLiteral("Xwayland is not installed (package xwayland)");
    const QString logFile = m_dir.filePath(QStringLiteral("weston.log"));
    QProcessEnvironment env = detachedEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
    m_server.setProcessEnvironment(env);
    m_server.setProgram(weston);
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Nobody's weston.ini: the outputs are the headless backend's own.
    m_server.setArguments({QStringLiteral("--backend=headless-backend.so"),
                           QStringLiteral("--no-config"), QStringLiteral("--xwayland"),
                           QStringLiteral("--socket=voltlab-test"),
                           QStringLiteral("--log=") + logFile});
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.stderr")));
    m_server.start();
    if (!m_server.waitForStarted(10000))
        return QStringLiteral("cannot run weston: %1").arg(m_server.errorString());
    // Weston picks the X display itself and says which in its log.
    static const QRegularExpression listening(
        QStringLiteral("xserver listening on display :(\\d+)"));
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        const auto m = listening.match(readFile(logFile));
        if (m.hasMatch()) {
            m_number = m.captured(1).toInt();
            return {};
        }
        m_server.waitForFinished(100);
    }
    const QString why = readFile(logFile).trimmed().split(QLatin1Char('\n')).last();
    stop();
    return QStringLiteral("weston cannot start headless with Xwayland here: %1").arg(why);
}

QString TestXServer::tryDisplay(const QString &program, int number, bool *numberTaken)
{
    QStringList args{QStringLiteral(":%1").arg(number)};
    if (m_kind == Kind::Xvfb) {
        args << QStringLiteral("-screen") << QStringLiteral("0") << QStringLiteral("1280x1024x24");
    } else if (m_kind == Kind::XvfbSmallWithoutRandR) {
        args << QStringLiteral("-screen") << QStringLiteral("0") << QStringLiteral("800x600x24")
             << QStringLiteral("-extension") << QStringLiteral("RANDR");
    } else {
        // -sharevts/-novtswitch: a test server must not switch the console away.
        args << QStringLiteral("-config") << m_dir.filePath(QStringLiteral("xorg.conf"))
             << QStringLiteral("-configdir") << m_dir.filePath(QStringLiteral("xorg.conf.d"))
             << QStringLiteral("-logfile") << m_dir.filePath(QStringLiteral("Xorg.log"))
             << QStringLiteral("-sharevts") << QStringLiteral("-novtswitch");
    }
    // The server writes its display number to -displayfd once it accepts connections.
    args << QStringLiteral("-noreset") << QStringLiteral("-nolisten") << QStringLiteral("tcp")
         << QStringLiteral("-displayfd") << QStringLiteral("1");

    m_server.setProgram(program);
    m_server.setProcessEnvironment(detachedEnvironment());
    // A test that dies (an Xlib error ends the process) takes its server along.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_server.setArguments(args);
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.stderr")));
    m_server.start();
    if (!m_server.waitForStarted(10000))
        return QStringLiteral("cannot run %1: %2").arg(program, m_server.errorString());

    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!out.contains('\n') && m_server.waitForReadyRead(int(deadline.remainingTime())))
        out += m_server.readAllStandardOutput();
    out += m_server.readAllStandardOutput();
    if (out.trimmed() == QByteArray::number(number)) {
        m_number = number;
        return {};
    }

    stop();
    const QString why = log();
    *numberTaken = why.contains(QLatin1String("already active")) ||
                   why.contains(QLatin1String("server lock")) ||
                   why.contains(QLatin1String("listening sockets"));
    return QStringLiteral("%1 did not start on :%2: %3")
        .arg(QFileInfo(program).fileName())
        .arg(number)
        .arg(why.isEmpty() ? QStringLiteral("(no log)") : why);
}
