// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/x11record.h"

#include "display/plan.h"
#include "display/x11screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// Keeps the display record in one root window property and undoes the change it describes. Putting
// back runs in a single transaction: read the text, parse it, compare the pid, plan against the
// present screen, apply, delete. Failure to parse or a foreign pid ends it before the screen is
// touched.
Atom recordAtom(Display *dpy)
{
    return XInternAtom(dpy, "_VOLTLAB_TEACHER_MODE", False);
}
} // namespace

void x11WriteRecord(Display *dpy, const DisplayRecord &record)
{
    const std::string text = record.serialize();
    XChangeProperty(dpy, DefaultRootWindow(dpy), recordAtom(dpy), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    XSync(dpy, False);
}

std::optional<std::string> x11ReadRecordText(Display *dpy)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so 1 << 16 allows 65536 * 4 bytes, 256 KiB. A property of
    // another type or format reads as no record.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), recordAtom(dpy), 0, 1 << 16, False,
                           XA_STRING, &type, &format, &n, &after, &data) != Success ||
        type != XA_STRING || format != 8 || !data) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    std::string s(reinterpret_cast<const char *>(data), n);
    XFree(data);
    return s;
}

void x11DeleteRecord(Display *dpy)
{
    XDeleteProperty(dpy, DefaultRootWindow(dpy), recordAtom(dpy));
    XSync(dpy, False);
}

bool x11PutBackRecorded(Display *dpy, long pid, const DisplayRecord *own, std::string *error)
{
    X11Transaction t(dpy);
    const auto text = x11ReadRecordText(dpy);
    std::optional<DisplayRecord> record = text ? DisplayRecord::parse(*text) : std::nullopt;
    if (text && !record) {
        // Not one this program can read (damaged, or an older copy's): with
        // no way to tell what it changed, nothing is put back from it.
        if (pid == 0)
            x11DeleteRecord(dpy);
        return false;
    }
    // If copy 100 exits after copy 200 wrote its record, 100 stops here and the record stays for
    // 200.
    if (record && pid != 0 && record->pid != pid)
        return false; // a newer copy's, which that copy will put back
    if (!record && own)
        record = *own;
    if (!record)
        return false;
    const auto now = x11ReadScreen(dpy);
    bool done = false;
    if (now) {
        const ScreenState target = planRestore(*record, *now);
        done = x11ApplyScreen(dpy, t, *now, target);
        if (!done && error)
            *error = t.error();
    }
    // Deleted even when the server refused the change, so the next start does not try the same
    // record again.
    if (text)
        x11DeleteRecord(dpy);
    return done;
}

bool x11PutBackRecorded(const char *displayName, long pid)
{
    Display *dpy = XOpenDisplay(displayName);
    if (!dpy)
        return false;
    const bool done = x11PutBackRecorded(dpy, pid);
    XCloseDisplay(dpy);
    return done;
}
