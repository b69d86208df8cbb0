// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/x11instance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>
#include <unistd.h>

namespace
{

Atom atom(Display *dpy, const char *name)
{
    return XInternAtom(dpy, name, False);
}

Atom selectionAtom(Display *dpy)
{
    const std::string name = "_VOLTLAB_RUNNING_S" + std::to_string(DefaultScreen(dpy));
    return atom(dpy, name.c_str());
}

constexpr int kPollMs = 50;

// A 32-bit property of one value, 0 where there is none (or the window is gone).
unsigned long windowProperty(Display *dpy, Window w, const char *name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(dpy, w, atom(dpy, name), 0, 1, False, type, &actual, &format, &n, &after,
                           &data) == Success &&
        data && n == 1 && format == 32)
        value = *reinterpret_cast<unsigned long *>(data);
    if (data)
        XFree(data);
    return value;
}

// -1 for a holder that gives none.
long ownerPid(Display *dpy, Window owner)
{
    const unsigned long pid = windowProperty(dpy, owner, "_VOLTLAB_PID", XA_CARDINAL);
    return pid ? long(pid) : -1;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Another client's windows may go at any moment: an error about one is no
// reason to end.
struct IgnoringErrors {
    Display *dpy;
    int (*previous)(Display *, XErrorEvent *);
    explicit IgnoringErrors(Display *d) : dpy(d)
    {
        XSync(dpy, False);
        previous = XSetErrorHandler(ignoreErrors);
    }
    ~IgnoringErrors()
    {
        XSync(dpy, False);
        XSetErrorHandler(previous);
    }
    IgnoringErrors(const IgnoringErrors &) = delete;
    IgnoringErrors &operator=(const IgnoringErrors &) = delete;
};

// The window manager's ping, which Qt answers from its event loop: a copy
// that is stopped, or stuck, does not.
bool answers(Display *dpy, Window target, int timeoutMs)
{
    const Window root = DefaultRootWindow(dpy);
    const Atom protocols = atom(dpy, "WM_PROTOCOLS"), ping = atom(dpy, "_NET_WM_PING");
    // The answer comes to the root window, as to a window manager; which of
    // the two masks it is sent with differs between toolkits.
    XSelectInput(dpy, root, StructureNotifyMask | SubstructureNotifyMask);
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(ping);
    ev.xclient.data.l[1] = long(::getpid()); // the program's own mark, as the time
    ev.xclient.data.l[2] = long(target);
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XSync(dpy, False);
    bool answered = false;
    for (int waited = 0; !answered && waited <= timeoutMs; waited += kPollMs) {
        while (!answered && XPending(dpy)) {
            XEvent got;
            XNextEvent(dpy, &got);
            answered = got.type == ClientMessage && got.xclient.message_type == protocols &&
                       Atom(got.xclient.data.l[0]) == ping &&
                       Window(got.xclient.data.l[2]) == target;
        }
        if (!answered)
            ::usleep(kPollMs * 1000);
    }
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, False);
    return answered;
}

} // namespace

bool x11ClaimInstance(Display *dpy, unsigned long &ownerWindow)
{
    const Atom sel = selectionAtom(dpy);
    const Window root = DefaultRootWindow(dpy);
    ownerWindow = XCreateSimpleWindow(dpy, root, -1, -1, 1, 1, 0, 0, 0);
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
    return owner == None ? 0 : ownerPid(dpy, owner);
}

void x11AnnounceWindow(Display *dpy, unsigned long ownerWindow, unsigned long window)
{
    const long value = long(window);
    XChangeProperty(dpy, ownerWindow, atom(dpy, "_VOLTLAB_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&value), 1);
    XFlush(dpy);
}

RunningCopy x11RaiseRunningCopy(Display *dpy, int windowMs, int answerMs)
{
    const IgnoringErrors ignoring(dpy);
    const Atom sel = selectionAtom(dpy);
    const Window owner = XGetSelectionOwner(dpy, sel);
    if (owner == None)
        return {};
    RunningCopy found{RunningCopy::Silent, ownerPid(dpy, owner)};
    // A copy that is still starting shows its window within moments.
    Window target = None;
    for (int waited = 0;; waited += kPollMs) {
        target = Window(windowProperty(dpy, owner, "_VOLTLAB_WINDOW", XA_WINDOW));
        if (target != None)
            break;
        if (waited >= windowMs) {
            if (found.pid <= 0)
                found.kind = RunningCopy::NotACopy;
            return found;
        }
        ::usleep(kPollMs * 1000);
        if (XGetSelectionOwner(dpy, sel) != owner)
            return {};
    }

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
    if (answers(dpy, target, answerMs))
        found.kind = RunningCopy::Answered;
    return found;
}
