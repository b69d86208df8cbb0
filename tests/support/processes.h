// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running the helper programs a test needs: X tools, buses, readers.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a tool with the environment, returns its exit code (-1: not run,
// -2: did not finish in time); its standard output goes to *out. Its standard
// error goes to *err, or, when err is null and the tool failed, to the test log.
int runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env,
            QByteArray *out = nullptr, int timeoutMs = 20000, QByteArray *err = nullptr);

// Runs a program to its end without a word in the test log: for polling.
int quietRun(const QString &program, const QStringList &args, const QProcessEnvironment &env,
             QByteArray *out = nullptr, QByteArray *err = nullptr, int timeoutMs = 10000);

// Terminates the process, and kills it if it does not go.
void stopProcess(QProcess &p);

// This process's environment without what would tie a child to the desktop
// of whoever runs the tests: their display and Wayland socket, session and
// accessibility buses, session manager, input method, language, every Qt
// setting and the XDG folders set for their home. The test then gives the
// child a display and buses of its own (and a home, where it shows a window).
QProcessEnvironment detachedEnvironment();
