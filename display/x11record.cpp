// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/x11record.h"

#include "display/plan.h"
#include "display/x11screen.h"
#include "process/x11instance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
// Keeps the display state found before a change as text on the root window, and puts that state
// back from it or from the caller's own copy. Both ways back run inside an X11Transaction, so that
// reading the text, deciding and changing the screen happen under one server grab. x11PutBackOwn()
// goes by the record passed in and uses the server's text to tell whose change it is;
// x11PutBackLeft() has nothing but that text, so x11RecordFault() checks it first. Both then go
// through applyRestore(), which reads the screen afresh and plans from that.
Atom recordAtom(Display *dpy)
{
    return XInternAtom(dpy, "_VOLTLAB_TEACHER_MODE", False);
}

void say(const std::string &line)
{
    std::fprintf(stderr, "voltlab: %s\n", line.c_str());
    std::fflush(stderr);
}

std::string size(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string primarySize(const DisplayRecord &record)
{
    const CrtcState *p = record.before.crtc(record.primary);
    return p ? size(p->width, p->height) : std::string("?");
}

using Resources = std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)>;
using OutputInfo = std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)>;
} // namespace

void x11WriteRecord(Display *dpy, const DisplayRecord &record)
{
    const std::string text = record.serialize();
    XChangeProperty(dpy, DefaultRootWindow(dpy), recordAtom(dpy), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    // Returns only once the server has processed the request, so the record is there before the
    // caller goes on, for other connections to read too.
    XSync(dpy, False);
}

std::optional<std::string> x11ReadRecordText(Display *dpy)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // Any type: a record rewritten as another is still one that was changed.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), recordAtom(dpy), 0, 1 << 16, False,
                           AnyPropertyType, &type, &format, &n, &after, &data) != Success ||
        type == None || !data) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    // A property of another type or format gives an empty string, not nullopt, so callers still
    // see that something was there. The length asked for above, 1 << 16, counts 32-bit units, so
    // up to 262144 bytes are read.
    std::string s = format == 8 && type == XA_STRING
                        ? std::string(reinterpret_cast<const char *>(data), n)
                        : std::string();
    XFree(data);
    return s;
}

void x11DeleteRecord(Display *dpy)
{
    XDeleteProperty(dpy, DefaultRootWindow(dpy), recordAtom(dpy));
    XSync(dpy, False);
}

// Tests go from the whole screen to each CRTC and then its outputs, and the first that fails gives
// the text returned. Nothing on the server is changed here.
std::optional<std::string> x11RecordFault(Display *dpy, const DisplayRecord &record)
{
    const ScreenState &s = record.before;
    const Window root = DefaultRootWindow(dpy);
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!XRRGetScreenSizeRange(dpy, root, &minW, &minH, &maxW, &maxH))
        return "the server gives no screen size range";
    if (s.width < minW || s.width > maxW || s.height < minH || s.height > maxH)
        return "the screen " + size(s.width, s.height) + " is outside the server's limits, " +
               size(minW, minH) + " to " + size(maxW, maxH);
    Resources res(XRRGetScreenResourcesCurrent(dpy, root), XRRFreeScreenResources);
    if (!res)
        return "the server gives no screen resources";
    for (const CrtcState &c : s.crtcs) {
        const std::string crtc = "CRTC " + std::to_string(c.id);
        if (std::find(res->crtcs, res->crtcs + res->ncrtc, c.id) == res->crtcs + res->ncrtc)
            return crtc + " is not one of the server's";
        if (c.x < 0 || c.y < 0 || c.right() > s.width || c.bottom() > s.height)
            return crtc + " at " + size(c.width, c.height) + "+" + std::to_string(c.x) + "+" +
                   std::to_string(c.y) + " lies outside the screen " + size(s.width, s.height);
        const XRRModeInfo *mode = nullptr;
        for (int i = 0; i < res->nmode; ++i)
            if (res->modes[i].id == c.mode)
                mode = &res->modes[i];
        if (!mode)
            return "mode " + std::to_string(c.mode) + " is not one the server has";
        // A mode's size is unrotated while the CRTC's is as shown: a 1920x1080 mode turned by 90
        // degrees must be recorded as 1080x1920.
        const bool sideways = (c.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        const int w = int(sideways ? mode->height : mode->width);
        const int h = int(sideways ? mode->width : mode->height);
        if (w != c.width || h != c.height)
            return "mode " + std::to_string(c.mode) + " shows " + size(w, h) + ", not " +
                   size(c.width, c.height);
        for (unsigned long o : c.outputs) {
            const std::string output = "output " + std::to_string(o);
            // Looked up in the list first, because asking the server about an id it does not know
            // raises an X error.
            if (std::find(res->outputs, res->outputs + res->noutput, o) ==
                res->outputs + res->noutput)
                return output + " is not one of the server's";
            OutputInfo info(XRRGetOutputInfo(dpy, res.get(), o), XRRFreeOutputInfo);
            if (!info)
                return output + " is not one of the server's";
            if (std::find(info->modes, info->modes + info->nmode, c.mode) ==
                info->modes + info->nmode)
                return output + " has no mode " + std::to_string(c.mode);
            if (std::find(info->crtcs, info->crtcs + info->ncrtc, c.id) ==
                info->crtcs + info->ncrtc)
                return output + " cannot be shown by " + crtc;
        }
    }
    return std::nullopt;
}

namespace
{
// Whether `own` is still this copy's to put back: not where a newer copy
// holds the selection or has written its own record.
bool stillOurs(Display *dpy, const DisplayRecord &own, bool claimed,
               const std::optional<std::string> &text)
{
    if (claimed) {
        // A newer copy has it, and put this one's record back at its start.
        const long holder = x11InstancePid(dpy);
        // 0 is a free selection and -1 an owner without a readable id; neither shows another copy,
        // so the change still counts as ours. With own.pid 4100, a holder of 4200 makes this
        // false.
        return holder <= 0 || holder == own.pid;
    }
    if (!text)
        return true;
    const auto theirs = DisplayRecord::parse(*text);
    // Text that does not parse names no other copy, so it does not stop the put-back.
    return !theirs || theirs->pid == own.pid; // else that copy will put it back
}

// The server's record is not what this copy wrote: said, and this copy's own is used.
void sayIfRecordDiffers(const DisplayRecord &own, const std::optional<std::string> &text)
{
    // Compared byte for byte with a fresh serialize() of the own record, the text x11WriteRecord()
    // would store. Only a message comes of it: the caller restores from `own` either way.
    if (!text)
        say("the record of the display mode found at start was removed from the X server; the "
            "mode kept by the program is put back");
    else if (*text != own.serialize())
        say("the record of the display mode found at start was changed on the X server; the "
            "mode kept by the program is put back");
}

enum class Restore { Done, Refused, Unread };

// The screen as it is now, planned back from the record and applied; where
// the server refuses, the transaction says why.
Restore applyRestore(Display *dpy, X11Transaction &t, const DisplayRecord &record)
{
    const auto now = x11ReadScreen(dpy);
    if (!now)
        return Restore::Unread;
    return x11ApplyScreen(dpy, t, *now, planRestore(record, *now)) ? Restore::Done
                                                                   : Restore::Refused;
}
} // namespace

bool x11PutBackOwn(Display *dpy, const DisplayRecord &own, bool claimed, std::string *error)
{
    // Opened before the text is read, so that no other client can change the record or the
    // selection between the check and the restore. It ends with this function, on every return.
    X11Transaction t(dpy);
    const auto text = x11ReadRecordText(dpy);
    if (!stillOurs(dpy, own, claimed, text))
        return false;
    sayIfRecordDiffers(own, text);
    const Restore done = applyRestore(dpy, t, own);
    if (done == Restore::Refused && error)
        *error = t.error();
    if (text)
        x11DeleteRecord(dpy);
    return done == Restore::Done;
}

bool x11PutBackOwn(const char *displayName, const DisplayRecord &own, bool claimed)
{
    Display *dpy = XOpenDisplay(displayName);
    if (!dpy)
        return false;
    std::string error;
    const bool done = x11PutBackOwn(dpy, own, claimed, &error);
    // `error` stays empty when the change was not ours or the screen was unreadable, so just a
    // refusal is printed.
    if (!done && !error.empty())
        say("the X server refused the mode found at start, " + primarySize(own) + ": " + error);
    XCloseDisplay(dpy);
    return done;
}

void x11PutBackLeft(Display *dpy)
{
    X11Transaction t(dpy);
    const auto text = x11ReadRecordText(dpy);
    if (!text)
        return;
    std::string why;
    auto record = DisplayRecord::parse(*text, &why);
    if (record) {
        if (const auto fault = x11RecordFault(dpy, *record)) {
            why = *fault;
            // Emptied so that an impossible record takes the same way out as one that does not
            // parse, with `why` set by whichever check failed.
            record.reset();
        }
    }
    if (!record) {
        x11DeleteRecord(dpy);
        say("the record of a display mode left on the X server is removed, not put back: " + why);
        return;
    }
    if (applyRestore(dpy, t, *record) == Restore::Refused)
        say("the X server refused the mode a copy left recorded, " + primarySize(*record) + ": " +
            t.error());
    // Deleted however the restore went, so that the next start does not try the same record again.
    x11DeleteRecord(dpy);
}
