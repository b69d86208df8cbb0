// SPDX-License-Identifier: GPL-3.0-or-later
#include "processes.h"

#include <QtDebug>

// Runs helper programs to their end, stops long-lived ones and builds an environment to start them
// in. quietRun is runTool with a buffer always given for the errors, which keeps a failure out of
// the log. Starting, running and dying each have a limit, so a runTool call with the default 20000
// ms may block for about 35 seconds.
int runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env,
            QByteArray *out, int timeoutMs, QByteArray *err)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!p.waitForFinished(timeoutMs)) {
        // kill() does not wait, so a second wait lets the child go before p is destroyed; *out and
        // *err stay untouched on this path.
        p.kill();
        p.waitForFinished(5000);
        return -2;
    }
    if (out)
        *out = p.readAllStandardOutput();
    const QByteArray errors = p.readAllStandardError();
    if (err)
        *err = errors;
    else if (p.exitCode() != 0 && !errors.isEmpty())
        qInfo().noquote() << program << args.join(QLatin1Char(' ')) << ":" << errors.trimmed();
    // A crash shares -1 with a tool that never started, though its output has been handed over by
    // now.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int quietRun(const QString &program, const QStringList &args, const QProcessEnvironment &env,
             QByteArray *out, QByteArray *err, int timeoutMs)
{
    QByteArray ignored;
    return runTool(program, args, env, out, timeoutMs, err ? err : &ignored);
}

void stopProcess(QProcess &p)
{
    // A process that was never started ends here too, so destructors can call this without asking.
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

QProcessEnvironment detachedEnvironment()
{
    // The literals join before the split: a piece without its trailing space would fuse two names
    // and leave both variables set.
    static const QStringList desktop =
        QStringLiteral("DISPLAY XAUTHORITY XAUTHLOCALHOSTNAME WAYLAND_DISPLAY WAYLAND_SOCKET "
                       "XDG_RUNTIME_DIR XDG_SESSION_TYPE XDG_SESSION_DESKTOP XDG_SESSION_CLASS "
                       "XDG_SESSION_ID XDG_SEAT XDG_VTNR XDG_CURRENT_DESKTOP DESKTOP_SESSION "
                       "GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION KDE_SESSION_VERSION "
                       "KDE_SESSION_UID SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS "
                       "AT_SPI_BUS_ADDRESS SPEECHD_ADDRESS GTK_MODULES GTK_IM_MODULE XMODIFIERS "
                       "DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN LANGUAGE XDG_CONFIG_HOME "
                       "XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME")
            .split(QLatin1Char(' '));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : desktop)
        env.remove(name);
    // QT_QPA_PLATFORM, QT_SCALE_FACTOR, QT_QPA_PLATFORMTHEME, QT_IM_MODULE, …
    for (const QString &name : env.keys())
        if (name.startsWith(QLatin1String("QT_")))
            env.remove(name);
    return env;
}
