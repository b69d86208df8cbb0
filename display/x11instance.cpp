// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/x11instance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

// Keeps one running copy per X screen by owning a selection, and lets a later copy find the owner.
// x11ClaimInstance() makes an unmapped window, puts the process id on it and takes the selection
// with it; the functions for other copies start from whichever window owns that selection and read
// properties off it. x11AnnounceWindow() adds a window id, which x11RaiseRunningCopy() in another
// copy uses. The claim lasts while the owner window and its connection do, since the server drops
// a selection with its window. The dpi lookup stands apart from this.
Atom atom(Display *dpy, const char *name)
{
    return XInternAtom(dpy, name, False);
}

Atom selectionAtom(Display *dpy)
{
    // Screen 0 gives _VOLTLAB_RUNNING_S0, so copies on different screens of one server do not
    // exclude each other.
    const std::string name = "_VOLTLAB_RUNNING_S" + std::to_string(DefaultScreen(dpy));
    return atom(dpy, name.c_str());
}

} // namespace

bool x11ClaimInstance(Display *dpy, unsigned long &ownerWindow)
{
    const Atom sel = selectionAtom(dpy);
    const Window root = DefaultRootWindow(dpy);
    ownerWindow = XCreateSimpleWindow(dpy, root, -1, -1, 1, 1, 0, 0, 0);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the id is
    // widened first. The property is set before the claim, so whoever finds the owner also finds
    // the id.
    const long pid = long(::getpid());
    XChangeProperty(dpy, ownerWindow, atom(dpy, "_VOLTLAB_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    // Held so that two copies started together cannot both see no owner.
    XGrabServer(dpy);
    const bool free = XGetSelectionOwner(dpy, sel) == None;
    if (free)
        XSetSelectionOwner(dpy, sel, ownerWindow, CurrentTime);
    XUngrabServer(dpy);
    XSync(dpy, False);
    // Asked again after the sync, because XSetSelectionOwner reports no failure itself. A copy
    // that lost leaves no window behind and hands back 0.
    if (!free || XGetSelectionOwner(dpy, sel) != ownerWindow) {
        XDestroyWindow(dpy, ownerWindow);
        ownerWindow = 0;
        XSync(dpy, False);
        return false;
    }
    return true;
}

long x11InstancePid(Display *dpy)
{
    const Window owner = XGetSelectionOwner(dpy, selectionAtom(dpy));
    if (owner == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // -1 says that an owner exists but gave no readable id; 0 above means no owner, so callers can
    // tell the two apart.
    long pid = -1;
    if (XGetWindowProperty(dpy, owner, atom(dpy, "_VOLTLAB_PID"), 0, 1, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

void x11AnnounceWindow(Display *dpy, unsigned long ownerWindow, unsigned long window)
{
    const long value = long(window);
    XChangeProperty(dpy, ownerWindow, atom(dpy, "_VOLTLAB_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&value), 1);
    XFlush(dpy);
}

bool x11RaiseRunningCopy(Display *dpy)
{
    const Window owner = XGetSelectionOwner(dpy, selectionAtom(dpy));
    if (owner == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    Window target = None;
    if (XGetWindowProperty(dpy, owner, atom(dpy, "_VOLTLAB_WINDOW"), 0, 1, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        target = Window(*reinterpret_cast<long *>(data));
    if (data)
        XFree(data);
    if (target == None)
        return true; // still starting: its window comes up on its own

    const Window root = DefaultRootWindow(dpy);
    // The window manager's way, which also brings a minimised window back...
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = atom(dpy, "_NET_ACTIVE_WINDOW");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // from a pager-like tool: honoured, not second-guessed
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    // ...and the server's, where no window manager runs.
    XMapRaised(dpy, target);
    XSync(dpy, False);
    return true;
}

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
    XrmDestroyDatabase(db);
    // Text that is no number parses as 0, and a negative number also becomes 0, the same answer as
    // unset.
    return dpi > 0 ? dpi : 0;
}
