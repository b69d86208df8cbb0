// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

// Runs the application's event loop, as the program does, with `start` as its
// first event; true when the loop ended by itself (the guard only stops a hang).
bool runEventLoop(QObject *context, const std::function<void()> &start);
