// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/x11screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
using ErrorHandler = int (*)(Display *, XErrorEvent *);
// Reads the outputs' state through XRandR and moves the screen from one state to another, or back
// as far as it can. An X11Transaction holds the server grab and, through g_current, collects X
// errors, which arrive in a process-wide handler that knows no caller. x11ReadScreen() gives the
// state now, and x11ApplyScreen() walks from that to a target in steps that sync and stop at the
// first failure. After a failure it reads the screen again, goes back and reports the first
// reason. g_current points to the innermost live transaction and is null outside one.
X11Transaction *g_current = nullptr;

// Runs inside Xlib while it reads replies, so it just stores the text and must not make requests.
// Xlib's default handler would end the program here. With no transaction open the error is
// dropped.
int catchError(Display *dpy, XErrorEvent *e)
{
    char text[160] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    if (g_current)
        g_current->fail(std::string(text) + " (request " + std::to_string(e->request_code) + "." +
                        std::to_string(e->minor_code) + ")");
    return 0;
}

using Resources = std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)>;
using OutputInfo = std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)>;

Resources resources(Display *dpy)
{
    return Resources(XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy)),
                     XRRFreeScreenResources);
}

OutputInfo outputInfo(Display *dpy, XRRScreenResources *res, RROutput id)
{
    return OutputInfo(id ? XRRGetOutputInfo(dpy, res, id) : nullptr, XRRFreeOutputInfo);
}

CrtcInfo crtcInfo(Display *dpy, XRRScreenResources *res, RRCrtc id)
{
    return CrtcInfo(id ? XRRGetCrtcInfo(dpy, res, id) : nullptr, XRRFreeCrtcInfo);
}

// The primary output, else the first connected one that is lit.
OutputInfo primaryOutput(Display *dpy, XRRScreenResources *res)
{
    OutputInfo out = outputInfo(dpy, res, XRRGetOutputPrimary(dpy, DefaultRootWindow(dpy)));
    if (out && out->crtc)
        return out;
    for (int i = 0; i < res->noutput; ++i) {
        out = outputInfo(dpy, res, res->outputs[i]);
        if (out && out->crtc && out->connection == RR_Connected)
            return out;
    }
    return OutputInfo(nullptr, XRRFreeOutputInfo);
}

const XRRModeInfo *modeById(const XRRScreenResources *res, RRMode id)
{
    for (int i = 0; i < res->nmode; ++i)
        if (res->modes[i].id == id)
            return &res->modes[i];
    return nullptr;
}

double refreshOf(const XRRModeInfo &m)
{
    if (m.hTotal == 0 || m.vTotal == 0)
        return 0.0;
    // Pixels a second over pixels a frame, blanking included: 148500000 / (2200 * 1125) is 60 Hz.
    return double(m.dotClock) / (double(m.hTotal) * double(m.vTotal));
}

bool sideways(Rotation r)
{
    return (r & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

// Among the output's modes that show width x height at this rotation, the one
// nearest the refresh rate; 0 for none.
RRMode modeFor(const XRRScreenResources *res, const XRROutputInfo &out, int width, int height,
               Rotation rotation, double refresh)
{
    const XRRModeInfo *best = nullptr;
    for (int i = 0; i < out.nmode; ++i) {
        const XRRModeInfo *m = modeById(res, out.modes[i]);
        if (!m)
            continue;
        const int mw = int(sideways(rotation) ? m->height : m->width);
        const int mh = int(sideways(rotation) ? m->width : m->height);
        if (mw != width || mh != height)
            continue;
        // Strictly nearer, so the first listed wins a tie. With 59.94 and 75 on offer and 60 asked
        // for, 59.94 is taken; a refresh of 0 takes the slowest.
        if (!best || std::fabs(refreshOf(*m) - refresh) < std::fabs(refreshOf(*best) - refresh))
            best = m;
    }
    return best ? best->id : 0;
}

bool setScreenSize(Display *dpy, X11Transaction &t, int w, int h, int mmw, int mmh)
{
    const Window root = DefaultRootWindow(dpy);
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    XRRGetScreenSizeRange(dpy, root, &minW, &minH, &maxW, &maxH);
    // Sizes out of range are pulled to the nearest limit: 200 with a minimum of 320 becomes 320.
    // Millimetres are raised to at least 1, so an unknown size of 0 is not sent.
    XRRSetScreenSize(dpy, root, std::clamp(w, minW, maxW), std::clamp(h, minH, maxH),
                     std::max(mmw, 1), std::max(mmh, 1));
    if (!t.sync())
        return false;
    // Asks the server for the size it has now and compares it with the clamped one, so that a
    // request that raised no X error but changed nothing still counts as failed.
    int nowW = 0, nowH = 0;
    x11RootSize(dpy, nowW, nowH);
    if (nowW != std::clamp(w, minW, maxW) || nowH != std::clamp(h, minH, maxH)) {
        t.fail("the screen stayed " + std::to_string(nowW) + "x" + std::to_string(nowH));
        return false;
    }
    return true;
}
} // namespace

X11Transaction::X11Transaction(Display *dpy) : m_dpy(dpy), m_outer(g_current)
{
    // Errors from requests made before this reach the handler that was there then, and are not
    // blamed on this transaction. The grab comes last, once the new handler stands ready.
    XSync(m_dpy, False);
    m_previous = reinterpret_cast<void (*)()>(XSetErrorHandler(catchError));
    g_current = this;
    XGrabServer(m_dpy);
}

X11Transaction::~X11Transaction()
{
    XUngrabServer(m_dpy);
    // Brings in the last errors while this handler is still installed; after it the outer
    // transaction and handler come back. Transactions must therefore end in the reverse of the
    // order they began.
    XSync(m_dpy, False);
    g_current = m_outer;
    XSetErrorHandler(reinterpret_cast<ErrorHandler>(m_previous));
}

bool X11Transaction::sync()
{
    // X errors come late, so the round trip is needed before m_error says anything about the
    // requests just sent. An earlier error also makes this false until clear().
    XSync(m_dpy, False);
    return m_error.empty();
}

void X11Transaction::fail(const std::string &why)
{
    if (m_error.empty())
        m_error = why;
}

void x11WatchScreen(Display *dpy)
{
    // Without this selection no screen change events come, and x11RefreshScreenInfo() has nothing
    // to update Xlib's idea of the size with.
    XRRSelectInput(dpy, DefaultRootWindow(dpy), RRScreenChangeNotifyMask);
    XSync(dpy, False);
}

void x11RefreshScreenInfo(Display *dpy)
{
    XSync(dpy, False);
    // Every event waiting is taken off the queue and dropped once Xlib's size is updated, so the
    // connection must not be one whose events other code waits for.
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        XRRUpdateConfiguration(&ev);
    }
}

bool x11RootSize(Display *dpy, int &width, int &height)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned int uw = 0, uh = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, DefaultRootWindow(dpy), &root, &x, &y, &uw, &uh, &border, &depth))
        return false;
    width = int(uw);
    height = int(uh);
    return true;
}

std::optional<ScreenState> x11ReadScreen(Display *dpy)
{
    Resources res = resources(dpy);
    if (!res)
        return std::nullopt;
    ScreenState s;
    x11RefreshScreenInfo(dpy);
    const int screen = DefaultScreen(dpy);
    if (!x11RootSize(dpy, s.width, s.height))
        return std::nullopt;
    // Xlib's millimetres are as of the last change it was told of; the
    // density is what matters, and the size is the server's own.
    const int xw = DisplayWidth(dpy, screen), xh = DisplayHeight(dpy, screen);
    // If Xlib holds 1920 pixels at 508 mm and the server now has 1280, this gives 339 mm: the
    // density stays the same.
    s.mmWidth = xw > 0 ? int(std::lround(double(DisplayWidthMM(dpy, screen)) * s.width / xw)) : 0;
    s.mmHeight =
        xh > 0 ? int(std::lround(double(DisplayHeightMM(dpy, screen)) * s.height / xh)) : 0;
    for (int i = 0; i < res->ncrtc; ++i) {
        CrtcInfo c = crtcInfo(dpy, res.get(), res->crtcs[i]);
        // Just lit CRTCs enter the state. One missing from it means off to applySteps(), and
        // x11ModesShowing() relies on each having a first output.
        if (!c || c->mode == None || c->noutput == 0)
            continue;
        CrtcState st;
        st.id = res->crtcs[i];
        st.x = c->x;
        st.y = c->y;
        st.mode = c->mode;
        st.width = int(c->width);
        st.height = int(c->height);
        st.rotation = c->rotation;
        st.outputs.assign(c->outputs, c->outputs + c->noutput);
        s.crtcs.push_back(std::move(st));
    }
    return s;
}

unsigned long x11PrimaryCrtc(Display *dpy)
{
    Resources res = resources(dpy);
    if (!res)
        return 0;
    OutputInfo out = primaryOutput(dpy, res.get());
    return out ? out->crtc : 0;
}

std::map<unsigned long, unsigned long> x11ModesShowing(Display *dpy, const ScreenState &now,
                                                       int width, int height)
{
    std::map<unsigned long, unsigned long> modes;
    Resources res = resources(dpy);
    if (!res)
        return modes;
    for (const CrtcState &c : now.crtcs) {
        // The first output decides for the whole CRTC. A CRTC whose output has no such mode is
        // left out of the map, not entered as 0.
        OutputInfo out = outputInfo(dpy, res.get(), c.outputs.front());
        const XRRModeInfo *own = modeById(res.get(), c.mode);
        if (!out)
            continue;
        if (const RRMode m = modeFor(res.get(), *out, width, height, Rotation(c.rotation),
                                     own ? refreshOf(*own) : 0.0))
            modes[c.id] = m;
    }
    return modes;
}

namespace
{
bool applySteps(Display *dpy, X11Transaction &t, const ScreenState &now, const ScreenState &target)
{
    Resources res = resources(dpy);
    if (!res) {
        t.fail("no screen resources");
        return false;
    }
    // Growing first and shrinking last keeps every CRTC inside the screen at
    // every step.
    const int growW = std::max(now.width, target.width);
    // From 1920x1080 to 1280x1200 the screen first becomes 1920x1200, and 1280x1200 at the end.
    const int growH = std::max(now.height, target.height);
    if ((growW != now.width || growH != now.height) &&
        !setScreenSize(dpy, t, growW, growH, std::max(now.mmWidth, target.mmWidth),
                       std::max(now.mmHeight, target.mmHeight)))
        return false;
    auto set = [&](RRCrtc id, int x, int y, RRMode mode, Rotation rotation,
                   std::vector<RROutput> outputs) {
        // Refusal comes in two ways, as an X error seen by sync() or as a status in the reply, and
        // both end the walk.
        const Status s = XRRSetCrtcConfig(dpy, res.get(), id, CurrentTime, x, y, mode, rotation,
                                          outputs.data(), int(outputs.size()));
        if (!t.sync())
            return false;
        if (s != RRSetConfigSuccess) {
            t.fail("the server refused the mode (RandR status " + std::to_string(s) + ")");
            return false;
        }
        return true;
    };
    // Outputs turned off go first, so that what they showed is free.
    for (const CrtcState &c : now.crtcs)
        if (!target.crtc(c.id) && !set(c.id, 0, 0, None, RR_Rotate_0, {}))
            return false;
    for (const CrtcState &c : target.crtcs) {
        const CrtcState *was = now.crtc(c.id);
        if (was && was->sameAs(c))
            continue;
        if (!modeById(res.get(), c.mode)) {
            t.fail("mode " + std::to_string(c.mode) + " is gone");
            return false;
        }
        if (!set(c.id, c.x, c.y, c.mode, Rotation(c.rotation),
                 std::vector<RROutput>(c.outputs.begin(), c.outputs.end())))
            return false;
    }
    // Needed to shrink, or when just the millimetres differ; growth that already reached the
    // target with the same millimetres needs no second request.
    if (growW != target.width || growH != target.height || target.mmWidth != now.mmWidth ||
        target.mmHeight != now.mmHeight)
        return setScreenSize(dpy, t, target.width, target.height, target.mmWidth, target.mmHeight);
    return true;
}

// The screen's size as it was, where every lit output fits in it; else just
// what they show.
void shrinkToOutputs(Display *dpy, X11Transaction &t, const ScreenState &was)
{
    const auto s = x11ReadScreen(dpy);
    if (!s)
        return;
    int w = 0, h = 0;
    for (const CrtcState &c : s->crtcs) {
        w = std::max(w, c.right());
        h = std::max(h, c.bottom());
    }
    // From 1920x1080, outputs that now reach 1280x1024 give 1920x1080 again, while outputs
    // reaching 2560x1024 give 2560x1024. The millimetres below scale along: 508 at 1920 become 677
    // at 2560.
    const bool fitsAsItWas = w <= was.width && h <= was.height;
    const int width = fitsAsItWas ? was.width : std::max(w, 1);
    const int height = fitsAsItWas ? was.height : std::max(h, 1);
    if (width == s->width && height == s->height)
        return;
    const int mmw = was.width > 0 ? int(std::lround(double(width) * was.mmWidth / was.width)) : 0;
    const int mmh =
        was.height > 0 ? int(std::lround(double(height) * was.mmHeight / was.height)) : 0;
    setScreenSize(dpy, t, width, height, mmw, mmh);
}
} // namespace

bool x11ApplyScreen(Display *dpy, X11Transaction &t, const ScreenState &now,
                    const ScreenState &target)
{
    if (applySteps(dpy, t, now, target))
        return true;
    // Refused part way: back to how it was, as far as it can go (a mode
    // that is gone stays gone), and no screen left larger than its outputs.
    const std::string why = t.error();
    // The reason is saved and cleared because sync() fails while any error is held, which would
    // stop the way back at its first step. The same goes for the clear() before shrinking.
    t.clear();
    // Read again, since a half-made change may match neither `now` nor `target`.
    if (const auto partly = x11ReadScreen(dpy))
        applySteps(dpy, t, *partly, now);
    t.clear();
    shrinkToOutputs(dpy, t, now);
    t.clear();
    t.fail(why);
    return false;
}

namespace
{
// Where the primary output stands, and its size once changed to width × height
// where it has that mode (as it is when width is 0).
std::optional<X11Rect> primaryRect(Display *dpy, int width, int height)
{
    Resources res = resources(dpy);
    if (!res)
        return std::nullopt;
    OutputInfo out = primaryOutput(dpy, res.get());
    CrtcInfo crtc = out ? crtcInfo(dpy, res.get(), out->crtc) : CrtcInfo(nullptr, XRRFreeCrtcInfo);
    if (!crtc || crtc->mode == None)
        return std::nullopt;
    // The rate does not matter here, just whether such a mode exists, so 0.0 will do. Without one
    // the size stays as it is now; the position is kept either way.
    if (width > 0 && modeFor(res.get(), *out, width, height, crtc->rotation, 0.0))
        return X11Rect{crtc->x, crtc->y, width, height};
    return X11Rect{crtc->x, crtc->y, int(crtc->width), int(crtc->height)};
}
} // namespace

std::optional<X11Rect> x11PrimaryGeometry(Display *dpy)
{
    return primaryRect(dpy, 0, 0);
}

std::optional<X11Rect> x11PrimaryAfterChange(Display *dpy, int width, int height)
{
    return primaryRect(dpy, width, height);
}

bool x11IsXWayland(Display *dpy)
{
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error))
        return true;
    // Older XWayland has no extension of its own; it names every output
    // XWAYLAND<n>, so the first says it (one round trip, where an X server
    // with many outputs, Xorg's dummy driver has sixteen, would take one each).
    Resources res = resources(dpy);
    if (!res || res->noutput < 1)
        return false;
    OutputInfo out = outputInfo(dpy, res.get(), res->outputs[0]);
    // Eight characters are compared, so XWAYLAND0 and XWAYLAND1 both match.
    return out && std::strncmp(out->name, "XWAYLAND", 8) == 0;
}
