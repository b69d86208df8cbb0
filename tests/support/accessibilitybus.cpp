// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibilitybus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtCore/qtestsupport_core.h>

#include <csignal>
#include <sys/prctl.h>

namespace
{

// Starts a private session bus, then the AT-SPI launcher and registry on it, so that a program can
// be tested with accessibility on, apart from the user's own session. The order is fixed: the
// address the bus prints goes to the launcher, and the address the launcher's service answers with
// goes to the registry. start() returns an empty string on success, or the reason for the first
// step that failed. programEnvironment() builds on what a successful start() stored, so it has to
// be called after one.
QString firstExecutable(const QStringList &candidates)
{
    for (const QString &c : candidates)
        if (QFileInfo(c).isExecutable())
            return c;
    return {};
}

// A file that cannot be opened reads as empty, and log() shows both cases as "(no log)".
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

} // namespace

ScreenReaderBus::~ScreenReaderBus()
{
    // Stopped in reverse order of starting, so the bus outlives the processes connected to it.
    stopProcess(m_registry);
    stopProcess(m_launcher);
    stopProcess(m_bus);
}

QString ScreenReaderBus::start(QProcessEnvironment env)
{
    // The programs are all looked up before any is started, so a missing package is reported with
    // nothing running.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return QStringLiteral("dbus-daemon is not installed (package dbus-daemon)");
    m_dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (m_dbusSend.isEmpty())
        return QStringLiteral("dbus-send is not installed (package dbus-bin)");
    // These two are looked for by full path, as they are not usually on PATH; the first that is
    // executable wins.
    const QString launcher =
        firstExecutable({QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                         QStringLiteral("/usr/lib/at-spi2-core/at-spi-bus-launcher")});
    const QString registry =
        firstExecutable({QStringLiteral("/usr/libexec/at-spi2-registryd"),
                         QStringLiteral("/usr/lib/at-spi2-core/at-spi2-registryd")});
    if (launcher.isEmpty() || registry.isEmpty())
        return QStringLiteral("the AT-SPI bus launcher or registry is missing "
                              "(package at-spi2-core)");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary directory for the buses");

    // No service directories: nothing is started behind the test's back.
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile conf(config);
    if (!conf.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus config");
    // The socket lies in the temporary directory, so it cannot clash with the user's bus. The
    // policy lets any client own any name and send to any other.
    conf.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><auth>EXTERNAL</auth><listen>unix:path=" +
               m_dir.filePath(QStringLiteral("bus")).toUtf8() +
               "</listen><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
               "</policy></busconfig>\n");
    // Closing flushes the buffered text; the daemon started below could otherwise read an
    // incomplete file.
    conf.close();

    // An inherited address would lead the processes to the accessibility bus of the user's
    // session.
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // The launcher reads its settings; it must not write the user's dconf.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // Without --nofork the daemon would detach, and m_bus would no longer be the process to stop.
    // The address goes to standard output, which is read below.
    QString why = run(m_bus, daemon,
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")},
                      env, QStringLiteral("bus"));
    if (!why.isEmpty())
        return why;
    QByteArray address;
    // One limit of 10 seconds for the whole wait, not for each read. The address may arrive in
    // pieces, so reading goes on until the newline; a timeout or the daemon's exit ends the loop
    // too.
    const QDeadlineTimer deadline(10000);
    while (!address.contains('\n') && m_bus.waitForReadyRead(int(deadline.remainingTime())))
        address += m_bus.readAllStandardOutput();
    if (!address.contains('\n'))
        return QStringLiteral("the session bus did not start: ") + log(QStringLiteral("bus"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QString::fromLocal8Bit(address.trimmed()));

    why = run(m_launcher, launcher, {QStringLiteral("--launch-immediately")}, env,
              QStringLiteral("launcher"));
    if (!why.isEmpty())
        return why;
    QString a11yAddress;
    // A started launcher may not be on the bus yet, so the question is repeated until it answers.
    // The wait also ends when the launcher has died, which is why the address is tested again
    // afterwards.
    const bool answered = QTest::qWaitFor(
        [&] {
            QByteArray out;
            if (quietRun(m_dbusSend,
                         {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                          QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Bus.GetAddress")},
                         env, &out) == 0)
                a11yAddress = QString::fromLocal8Bit(out.trimmed());
            return !a11yAddress.isEmpty() || m_launcher.state() == QProcess::NotRunning;
        },
        10000);
    if (!answered || a11yAddress.isEmpty())
        return QStringLiteral("the AT-SPI bus did not start: ") + log(QStringLiteral("launcher"));

    env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), a11yAddress);
    why = run(m_registry, registry, {}, env, QStringLiteral("registry"));
    if (!why.isEmpty())
        return why;
    const bool owned = QTest::qWaitFor(
        [&] {
            // GetNameOwner fails until the registry has taken its name, so exit code 0 means that
            // it is ready. A registry that died ends the wait as well and is told apart below.
            return m_registry.state() == QProcess::NotRunning ||
                   quietRun(m_dbusSend,
                            {QStringLiteral("--bus=") + a11yAddress,
                             QStringLiteral("--print-reply"),
                             QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                             QStringLiteral("org.freedesktop.DBus.GetNameOwner"),
                             QStringLiteral("string:org.a11y.atspi.Registry")},
                            env) == 0;
        },
        10000);
    if (!owned || m_registry.state() == QProcess::NotRunning)
        return QStringLiteral("the AT-SPI registry did not start: ") +
               log(QStringLiteral("registry"));
    // Stored only once all three processes are up, so a failed start leaves m_env as it was.
    m_env = env;
    return {};
}

QProcessEnvironment ScreenReaderBus::programEnvironment() const
{
    QProcessEnvironment env = m_env;
    // The program has to ask the session bus for the accessibility bus, as it would on a desktop.
    // The settings override was meant for the launcher alone.
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.remove(QStringLiteral("GSETTINGS_BACKEND"));
    // The session has no screen reader running that would switch Qt's bridge on.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    return env;
}

QString ScreenReaderBus::run(QProcess &p, const QString &program, const QStringList &args,
                             const QProcessEnvironment &env, const QString &name)
{
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir.path());
    // The file is named after the process, so that log() finds it by the same name.
    p.setStandardErrorFile(m_dir.filePath(name + QStringLiteral(".log")));
    // Runs in the child before the program is executed: the kernel sends it SIGTERM when the
    // thread that started it ends, so a crashed test leaves no daemons behind.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    p.start(program, args);
    // Success means only that the process was started, not that it is ready; start() waits for
    // that separately.
    return p.waitForStarted(10000)
               ? QString()
               : QStringLiteral("cannot run %1: %2").arg(program, p.errorString());
}

QString ScreenReaderBus::log(const QString &name) const
{
    const QString text = readAll(m_dir.filePath(name + QStringLiteral(".log")));
    return text.isEmpty() ? QStringLiteral("(no log)") : text;
}
