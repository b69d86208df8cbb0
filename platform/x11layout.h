// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

// What a mode change touches on an X screen: each CRTC it changes (mode id,
// place, rotation, outputs) and the screen's size, exactly as they were.
struct X11Layout {
    struct Crtc {
        unsigned long id = 0;
        int x = 0, y = 0;
        unsigned long mode = 0;
        unsigned rotation = 1;
        std::vector<unsigned long> outputs;
    };
    int width = 0, height = 0, mmWidth = 0, mmHeight = 0;
    std::vector<Crtc> crtcs;

    std::string serialize() const;
    static std::optional<X11Layout> parse(const std::string &text);
};

struct X11Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The output the window is shown on: the primary, else the first one lit.
std::optional<X11Rect> x11PrimaryGeometry(_XDisplay *dpy);

// The primary's size once changed to width x height, or as it is where it has
// no such mode.
std::optional<X11Rect> x11PrimaryAfterChange(_XDisplay *dpy, int width, int height);

// Changes the primary to a width x height mode at the refresh rate nearest its
// own; mirrors of it that have such a mode follow, and outputs right of or
// below it move up to it so no gap opens. `aboutToChange` sees what is to be
// changed, as it is, before anything changes, and may call the change off by
// returning false. True when something changed.
bool x11ChangePrimary(_XDisplay *dpy, int width, int height,
                      const std::function<bool(const X11Layout &)> &aboutToChange);

// Puts every CRTC in the layout back as it was, and the screen's size.
void x11RestoreLayout(_XDisplay *dpy, const X11Layout &layout);

// The screen size as the server has it now (Xlib's own copy is from the
// connection's start).
bool x11RootSize(_XDisplay *dpy, int &width, int &height);

// Xlib keeps the screen's size and millimetres from the connection's start;
// with the screen watched, a refresh brings them up to date.
void x11WatchScreen(_XDisplay *dpy);
void x11RefreshScreenInfo(_XDisplay *dpy);
