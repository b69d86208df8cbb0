// SPDX-License-Identifier: GPL-3.0-or-later
#include "xsession.h"

// Runs the server, then connects `probe`, then records `before`; a failed server means skip, a
// failed connection a plain failure.
XSession::Start XSession::start()
{
    const QString why = server.start();
    if (!why.isEmpty())
        return {true, why};
    env = server.clientEnvironment();
    if (!probe.open(server.displayName()))
        return {false,
                QStringLiteral("cannot open %1").arg(QString::fromLatin1(server.displayName()))};
    before = xrandrQuery(env);
    return {};
}
