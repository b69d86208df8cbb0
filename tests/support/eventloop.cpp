// SPDX-License-Identifier: GPL-3.0-or-later
#include "eventloop.h"

#include <QCoreApplication>
#include <QTimer>

// Enters the application's loop with start queued as a zero timer; a ten-second guard quits the
// loop and turns the result false.
bool runEventLoop(QObject *context, const std::function<void()> &start)
{
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        guardFired = true;
        qApp->quit();
    });
    guard.start(10000);
    QTimer::singleShot(0, context, start);
    qApp->exec();
    return !guardFired;
}
