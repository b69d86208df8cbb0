// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/screenstate.h"

#include <map>
#include <optional>
#include <string>

struct _XDisplay;

// One step on the X screen that no other client sees half done: the server
// is held, and what it refuses is caught rather than ending the program
// through Xlib's default handler, and said in error().
class X11Transaction
{
public:
    explicit X11Transaction(_XDisplay *dpy);
    ~X11Transaction();
    X11Transaction(const X11Transaction &) = delete;
    X11Transaction &operator=(const X11Transaction &) = delete;

    // Waits for the server's answers so far; false once it has refused one.
    bool sync();
    const std::string &error() const { return m_error; }
    void fail(const std::string &why);
    void clear() { m_error.clear(); }

private:
    _XDisplay *m_dpy;
    std::string m_error;
    X11Transaction *m_outer = nullptr;
    void (*m_previous)() = nullptr; // Xlib's handler type, which needs its header
};

struct X11Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The screen as the server has it now: its size and every lit CRTC.
std::optional<ScreenState> x11ReadScreen(_XDisplay *dpy);
// The CRTC of the output the window is shown on: the primary, else the first
// lit one; 0 for none.
unsigned long x11PrimaryCrtc(_XDisplay *dpy);
// For each lit CRTC, the mode of its output that shows width x height at its
// rotation, at the refresh rate nearest its own; CRTCs without one are left out.
std::map<unsigned long, unsigned long> x11ModesShowing(_XDisplay *dpy, const ScreenState &now,
                                                       int width, int height);
// Sets every CRTC that differs from `now` as `target` has it, and the screen's
// size, inside the caller's transaction; false with the reason where the
// server refuses. What was done of a step refused part way goes back, and
// the screen is left no larger than what its lit outputs show.
bool x11ApplyScreen(_XDisplay *dpy, X11Transaction &t, const ScreenState &now,
                    const ScreenState &target);

// The output the window is shown on.
std::optional<X11Rect> x11PrimaryGeometry(_XDisplay *dpy);
// The primary's size once changed to width x height, or as it is where it has
// no such mode.
std::optional<X11Rect> x11PrimaryAfterChange(_XDisplay *dpy, int width, int height);

// An X server that is XWayland: its outputs belong to the Wayland desktop.
bool x11IsXWayland(_XDisplay *dpy);

// The screen size as the server has it now (Xlib's own copy is from the
// connection's start).
bool x11RootSize(_XDisplay *dpy, int &width, int &height);
// Xlib keeps the screen's size and millimetres from the connection's start;
// with the screen watched, a refresh brings them up to date.
void x11WatchScreen(_XDisplay *dpy);
void x11RefreshScreenInfo(_XDisplay *dpy);
