// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a command on an X server of its own, the tests' own: Xorg with the
// dummy driver (whose RandR really switches modes, so the program's start-up
// includes the switch to 1024 x 768) or Xvfb.
//   with_xserver dummy|xvfb COMMAND [ARG...]
// The command's exit status is this program's; 77 when no server could start.
#include "xtestserver.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 ||
        (args[0] != QLatin1String("dummy") && args[0] != QLatin1String("xvfb"))) {
        std::fprintf(stderr, "usage: with_xserver dummy|xvfb COMMAND [ARG...]\n");
        return 2;
    }
    TestXServer server(args[0] == QLatin1String("dummy") ? TestXServer::Kind::Dummy
                                                         : TestXServer::Kind::Xvfb);
    const QString whyNot = server.start();
    if (!whyNot.isEmpty()) {
        std::fprintf(stderr, "with_xserver: %s\n", qPrintable(whyNot));
        return 77;
    }
    QProcess command;
    command.setProcessEnvironment(server.clientEnvironment());
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.setInputChannelMode(QProcess::ForwardedInputChannel);
    command.start(args[1], args.mid(2));
    if (!command.waitForStarted(10000)) {
        std::fprintf(stderr, "with_xserver: cannot run %s\n", qPrintable(args[1]));
        return 127;
    }
    command.waitForFinished(-1);
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 128;
}
