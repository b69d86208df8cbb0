// SPDX-License-Identifier: GPL-3.0-or-later
#include "processes.h"

#include <QtDebug>

// Runs helper programs and blocks until they end or their time is up. runTool starts one and
// collects its output, quietRun calls it with the logging turned off, and stopProcess ends a
// process the caller still owns.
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
        // The second wait lets the killed child be collected before p is destroyed.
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
    // A tool that crashed gives -1 too, the same as one that never started.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int quietRun(const QString &program, const QStringList &args, const QProcessEnvironment &env,
             QByteArray *out, QByteArray *err, int timeoutMs)
{
    // runTool logs errors only when err is null, so a buffer always goes in.
    QByteArray ignored;
    return runTool(program, args, env, out, timeoutMs, err ? err : &ignored);
}

void stopProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}
