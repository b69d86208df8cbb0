// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11layout.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

namespace
{

// Changes the mode of the primary RandR output, shifts its neighbours to suit, and can put a saved
// layout back. x11ChangePrimary plans what each lit CRTC becomes, hands the present state to its
// caller, and only then sends requests inside a Transaction, with the server grabbed;
// x11RestoreLayout replays such a state. X11Layout turns that state into text and back, so it can
// be kept outside the program. This handler drops the errors of requests made inside a
// Transaction, so a refused one does not stop those after it.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Refused requests must not end the program through Xlib's default handler;
// the server is held so no other client sees a half-done change.
class Transaction
{
public:
    explicit Transaction(Display *dpy) : m_dpy(dpy)
    {
        // Waits for the errors of earlier requests, so they still go to the handler they belong
        // to.
        XSync(m_dpy, False);
        m_previous = XSetErrorHandler(ignoreXError);
        XGrabServer(m_dpy);
    }
    ~Transaction()
    {
        XUngrabServer(m_dpy);
        // Errors arrive after the fact: without this wait, one from the transaction could reach
        // the previous handler. It also sends the ungrab out at once.
        XSync(m_dpy, False);
        XSetErrorHandler(m_previous);
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Display *m_dpy;
    // Xlib has one error handler for the whole process, not one per display, so the old one is
    // kept to be put back.
    int (*m_previous)(Display *, XErrorEvent *) = nullptr;
};

using Resources = std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)>;
using OutputInfo = std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)>;

// Takes the server's present knowledge without having it probe the outputs again, which can be
// slow. The pointer may be null.
Resources resources(Display *dpy)
{
    return Resources(XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy)),
                     XRRFreeScreenResources);
}

// Id 0 gives an empty pointer without asking the server, so callers need to test only the result.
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
    // A primary output with no CRTC is dark, so the search goes on past it.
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

// Dots per second over dots per frame: 148500000 / (2200 × 1125) is 60 Hz. Zero totals give 0
// rather than a division by zero.
double refreshOf(const XRRModeInfo &m)
{
    if (m.hTotal == 0 || m.vTotal == 0)
        return 0.0;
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
        // Modes are listed unrotated: a 1920 × 1080 mode on an output turned by 90 degrees shows
        // 1080 × 1920, so the sides are swapped before comparing.
        const int mw = int(sideways(rotation) ? m->height : m->width);
        const int mh = int(sideways(rotation) ? m->width : m->height);
        if (mw != width || mh != height)
            continue;
        // On a tie the mode listed first stays. With 60 wanted, 59.94 beats 75.
        if (!best || std::fabs(refreshOf(*m) - refresh) < std::fabs(refreshOf(*best) - refresh))
            best = m;
    }
    return best ? best->id : 0;
}

// Copies everything, the output list included, so the result outlives the XRRCrtcInfo.
X11Layout::Crtc stateOf(RRCrtc id, const XRRCrtcInfo &c)
{
    X11Layout::Crtc s;
    s.id = id;
    s.x = c.x;
    s.y = c.y;
    s.mode = c.mode;
    s.rotation = c.rotation;
    s.outputs.assign(c.outputs, c.outputs + c.noutput);
    return s;
}

// What one CRTC becomes in a change.
struct Planned {
    RRCrtc id;
    // Filled only for a CRTC that really changes; it supplies the state to save, and the rotation
    // and outputs the request repeats.
    CrtcInfo now;
    int x, y;
    RRMode mode;
    int width, height; // as shown, after the change
};

void setScreenSize(Display *dpy, int w, int h, int mmw, int mmh)
{
    const Window root = DefaultRootWindow(dpy);
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    XRRGetScreenSizeRange(dpy, root, &minW, &minH, &maxW, &maxH);
    // The size is held to the range the server allows, and the millimetres to at least 1, as the
    // server refuses zero.
    XRRSetScreenSize(dpy, root, std::clamp(w, minW, maxW), std::clamp(h, minH, maxH),
                     std::max(mmw, 1), std::max(mmh, 1));
}

} // namespace

void x11WatchScreen(Display *dpy)
{
    XRRSelectInput(dpy, DefaultRootWindow(dpy), RRScreenChangeNotifyMask);
    XSync(dpy, False);
}

void x11RefreshScreenInfo(Display *dpy)
{
    XSync(dpy, False);
    // Takes every waiting event off this connection, whatever its kind, so nothing else may count
    // on reading events from it. Screen changes come in only after x11WatchScreen has asked for
    // them.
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
    // Asks the server itself; on failure the caller's width and height are left untouched.
    if (!XGetGeometry(dpy, DefaultRootWindow(dpy), &root, &x, &y, &uw, &uh, &border, &depth))
        return false;
    width = int(uw);
    height = int(uh);
    return true;
}

// One line for the screen, then one per CRTC, such as "screen 1920 1080 508 285" and "crtc 63 0 0
// 70 1 66": id, x, y, mode, rotation, then the outputs. parse reads the fields in this same order,
// so the two must change together.
std::string X11Layout::serialize() const
{
    std::ostringstream s;
    s << "screen " << width << ' ' << height << ' ' << mmWidth << ' ' << mmHeight << '\n';
    for (const Crtc &c : crtcs) {
        s << "crtc " << c.id << ' ' << c.x << ' ' << c.y << ' ' << c.mode << ' ' << c.rotation;
        for (unsigned long o : c.outputs)
            s << ' ' << o;
        s << '\n';
    }
    return s.str();
}

// Blank lines are skipped, but an unknown kind, a missing number or a screen size not above zero
// rejects the whole text, so a half-read layout is never returned.
std::optional<X11Layout> X11Layout::parse(const std::string &text)
{
    std::istringstream in(text);
    std::string line;
    X11Layout l;
    bool screen = false;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "screen") {
            if (!(f >> l.width >> l.height >> l.mmWidth >> l.mmHeight) || l.width <= 0 ||
                l.height <= 0)
                return std::nullopt;
            screen = true;
        } else if (kind == "crtc") {
            Crtc c;
            if (!(f >> c.id >> c.x >> c.y >> c.mode >> c.rotation))
                return std::nullopt;
            unsigned long o = 0;
            while (f >> o)
                c.outputs.push_back(o);
            l.crtcs.push_back(std::move(c));
        } else if (!kind.empty()) {
            return std::nullopt;
        }
    }
    if (!screen)
        return std::nullopt;
    return l;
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
    // Here it matters only whether such a mode exists, so the refresh rate passed is of no
    // account.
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

bool x11ChangePrimary(Display *dpy, int width, int height,
                      const std::function<bool(const X11Layout &)> &aboutToChange)
{
    Resources res = resources(dpy);
    if (!res)
        return false;
    OutputInfo out = primaryOutput(dpy, res.get());
    if (!out)
        return false;
    CrtcInfo primary = crtcInfo(dpy, res.get(), out->crtc);
    if (!primary || primary->mode == None)
        return false;
    // Already the right size: false tells the caller there is nothing to put back later.
    if (int(primary->width) == width && int(primary->height) == height)
        return false;
    const XRRModeInfo *current = modeById(res.get(), primary->mode);
    const RRMode target = modeFor(res.get(), *out, width, height, primary->rotation,
                                  current ? refreshOf(*current) : 0.0);
    if (!target)
        return false;

    const int px = primary->x, py = primary->y;
    const int pw = int(primary->width), ph = int(primary->height);
    // Positive when the primary shrinks, negative when it grows. From 1920 to 1280 wide dx is 640,
    // and a neighbour at x 1920 moves to 1280; the other way dx is -640, and it moves from 1280 to
    // 1920.
    const int dx = pw - width, dy = ph - height;
    std::vector<Planned> plan;
    int fbW = 0, fbH = 0;
    for (int i = 0; i < res->ncrtc; ++i) {
        const RRCrtc id = res->crtcs[i];
        CrtcInfo c = crtcInfo(dpy, res.get(), id);
        // Dark CRTCs neither move nor count towards the new outline.
        if (!c || c->mode == None || c->noutput == 0)
            continue;
        Planned p{id,
                  CrtcInfo(nullptr, XRRFreeCrtcInfo),
                  c->x,
                  c->y,
                  c->mode,
                  int(c->width),
                  int(c->height)};
        if (id == out->crtc) {
            p.mode = target;
            p.width = width;
            p.height = height;
        } else if (c->x == px && c->y == py && int(c->width) == pw && int(c->height) == ph) {
            // A mirror shows the same picture, so it follows where it can.
            OutputInfo mirror = outputInfo(dpy, res.get(), c->outputs[0]);
            // The mirror's output has its own list of modes, so its mode is looked up afresh, near
            // its own rate. Without a match it keeps its mode and size.
            const XRRModeInfo *own = modeById(res.get(), c->mode);
            const RRMode m = mirror ? modeFor(res.get(), *mirror, width, height, c->rotation,
                                              own ? refreshOf(*own) : 0.0)
                                    : 0;
            if (m) {
                p.mode = m;
                p.width = width;
                p.height = height;
            }
        } else {
            // Only what starts at or past the primary's right or bottom edge moves; an output to
            // its left or above stays.
            if (c->x >= px + pw)
                p.x -= dx;
            if (c->y >= py + ph)
                p.y -= dy;
        }
        // CRTCs that stay as they are count too, or the screen would be cut smaller than they
        // need.
        fbW = std::max(fbW, p.x + p.width);
        fbH = std::max(fbH, p.y + p.height);
        if (p.mode != c->mode || p.x != c->x || p.y != c->y) {
            p.now = std::move(c);
            plan.push_back(std::move(p));
        }
    }

    const int screen = DefaultScreen(dpy);
    // DisplayWidth and its kin read Xlib's cached values, so those are brought up to date first.
    x11RefreshScreenInfo(dpy);
    const int curW = DisplayWidth(dpy, screen), curH = DisplayHeight(dpy, screen);
    // The display's pixel size, which every change here keeps.
    const double mmX = curW > 0 ? double(DisplayWidthMM(dpy, screen)) / curW : 25.4 / 96.0;
    const double mmY = curH > 0 ? double(DisplayHeightMM(dpy, screen)) / curH : 25.4 / 96.0;

    X11Layout before;
    before.width = curW;
    before.height = curH;
    before.mmWidth = DisplayWidthMM(dpy, screen);
    before.mmHeight = DisplayHeightMM(dpy, screen);
    // Only the CRTCs about to change are saved, so a restore leaves the others alone.
    for (const Planned &p : plan)
        before.crtcs.push_back(stateOf(p.id, *p.now));
    // Asked before the server is grabbed, so other clients are not frozen while the callback runs.
    if (!aboutToChange(before))
        return false;

    Transaction t(dpy);
    // Shrinking first and moving left and up keeps every CRTC inside the old
    // screen, so the screen can be cut to the new outline at the end.
    const int growW = std::max(curW, fbW), growH = std::max(curH, fbH);
    // A CRTC must lie inside the screen, so when going from 1280 to 1920 wide the screen has to
    // grow before the mode is set.
    if (growW != curW || growH != curH)
        setScreenSize(dpy, growW, growH, int(std::lround(growW * mmX)),
                      int(std::lround(growH * mmY)));
    for (Planned &p : plan)
        XRRSetCrtcConfig(dpy, res.get(), p.id, CurrentTime, p.x, p.y, p.mode, p.now->rotation,
                         p.now->outputs, p.now->noutput);
    // Skipped when the screen already has the final outline, as after a plain enlargement.
    if (growW != fbW || growH != fbH)
        setScreenSize(dpy, fbW, fbH, int(std::lround(fbW * mmX)), int(std::lround(fbH * mmY)));
    return true;
}

void x11RestoreLayout(Display *dpy, const X11Layout &layout)
{
    Resources res = resources(dpy);
    if (!res)
        return;
    // Held before the size is read, so no other client can change it between here and the last
    // request.
    Transaction t(dpy);
    int curW = 0, curH = 0;
    x11RootSize(dpy, curW, curH);
    // Large enough for both the present and the saved layout, since the CRTCs change one by one.
    const int growW = std::max(curW, layout.width), growH = std::max(curH, layout.height);
    if (growW != curW || growH != curH)
        setScreenSize(dpy, growW, growH, layout.mmWidth, layout.mmHeight);
    for (const X11Layout::Crtc &c : layout.crtcs) {
        if (!modeById(res.get(), c.mode))
            continue; // the mode went away meanwhile; nothing sound to put back
        std::vector<RROutput> outputs(c.outputs.begin(), c.outputs.end());
        XRRSetCrtcConfig(dpy, res.get(), c.id, CurrentTime, c.x, c.y, c.mode, Rotation(c.rotation),
                         outputs.data(), int(outputs.size()));
    }
    int nowW = 0, nowH = 0;
    x11RootSize(dpy, nowW, nowH);
    // Read again because the growing may have been refused. With the saved size in place and no
    // growing done, no request is sent.
    if (nowW != layout.width || nowH != layout.height || growW != curW || growH != curH)
        setScreenSize(dpy, layout.width, layout.height, layout.mmWidth, layout.mmHeight);
}
