// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/x11dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

// Parses the resource string Xlib holds for the connection into a temporary database and reads one
// number from it.
double x11XftDpi(Display *dpy)
{
    const char *rms = XResourceManagerString(dpy);
    if (!rms)
        return 0;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(rms);
    if (!db)
        return 0;
    char *type = nullptr;
    XrmValue value = {};
    double dpi = 0;
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = std::strtod(value.addr, nullptr);
    // value.addr points into the database, so the number is parsed before this.
    XrmDestroyDatabase(db);
    return dpi > 0 ? dpi : 0;
}
