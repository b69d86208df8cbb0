// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt ends a start it cannot make (no platform it can open) with qFatal, which
// aborts with a core dump. While one of these lives, that becomes one line on
// standard error and status 1; what Qt says meanwhile is held, and passed on
// as usual once Qt has started.
class StartupGuard
{
public:
    explicit StartupGuard(const char *argv0);
    ~StartupGuard();
    StartupGuard(const StartupGuard &) = delete;
    StartupGuard &operator=(const StartupGuard &) = delete;
};

// libwayland writes its own log straight to standard error (that
// XDG_RUNTIME_DIR is not set, say), past the guard. Where Qt may start on
// Wayland, it goes through Qt's messages instead, under the category
// "wayland": held while Qt starts, the reason a failed start gives.
void routeWaylandLog(int argc, char *argv[]);
