#include "platform/displaymode_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// RandR resources and the primary output's CRTC, freed together.
struct Primary {
    Display *dpy = nullptr;
    XRRScreenResources *res = nullptr;
    XRROutputInfo *output = nullptr;
    XRRCrtcInfo *crtc = nullptr;
    RROutput outputId = 0;

    explicit Primary(Display *d) : dpy(d)
    {
        const Window root = DefaultRootWindow(dpy);
        res = XRRGetScreenResources(dpy, root);
        if (!res)
            return;
        outputId = XRRGetOutputPrimary(dpy, root);
        if (outputId)
            output = XRRGetOutputInfo(dpy, res, outputId);
        if (!output || !output->crtc) {
            if (output)
                XRRFreeOutputInfo(output);
            output = nullptr;
            for (int i = 0; i < res->noutput && !output; ++i) {
                XRROutputInfo *oi = XRRGetOutputInfo(dpy, res, res->outputs[i]);
                if (oi && oi->crtc && oi->connection == RR_Connected) {
                    output = oi;
                    outputId = res->outputs[i];
                } else if (oi) {
                    XRRFreeOutputInfo(oi);
                }
            }
        }
        if (output && output->crtc)
            crtc = XRRGetCrtcInfo(dpy, res, output->crtc);
    }
    ~Primary()
    {
        if (crtc)
            XRRFreeCrtcInfo(crtc);
        if (output)
            XRRFreeOutputInfo(output);
        if (res)
            XRRFreeScreenResources(res);
    }
    Primary(const Primary &) = delete;
    Primary &operator=(const Primary &) = delete;

    bool valid() const { return crtc != nullptr && crtc->mode != None; }

    const XRRModeInfo *mode(RRMode id) const
    {
        for (int i = 0; i < res->nmode; ++i)
            if (res->modes[i].id == id)
                return &res->modes[i];
        return nullptr;
    }
};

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

// The screen's size as the server has it now. DisplayWidth() and DisplayHeight()
// keep the size from when the connection was opened, so after our own first
// change they are out of date.
bool rootSize(Display *dpy, int &w, int &h)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned int uw = 0, uh = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, DefaultRootWindow(dpy), &root, &x, &y, &uw, &uh, &border, &depth))
        return false;
    w = int(uw);
    h = int(uh);
    return true;
}

} // namespace

std::unique_ptr<X11DisplayMode> X11DisplayMode::open(const char *displayName)
{
    Display *dpy = XOpenDisplay(displayName);
    if (!dpy)
        return nullptr;
    int major = 0, minor = 0;
    if (!XRRQueryVersion(dpy, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    return std::unique_ptr<X11DisplayMode>(new X11DisplayMode(dpy));
}

X11DisplayMode::~X11DisplayMode()
{
    XCloseDisplay(m_dpy);
}

bool X11DisplayMode::currentSize(int &w, int &h) const
{
    Primary p(m_dpy);
    if (p.valid()) {
        w = int(p.crtc->width);
        h = int(p.crtc->height);
        return true;
    }
    if (!rootSize(m_dpy, w, h)) {
        w = DisplayWidth(m_dpy, DefaultScreen(m_dpy));
        h = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
    }
    return false;
}

std::uint16_t X11DisplayMode::width() const
{
    int w = 0, h = 0;
    currentSize(w, h);
    return static_cast<std::uint16_t>(std::clamp(w, 0, 65535));
}

std::uint16_t X11DisplayMode::height() const
{
    int w = 0, h = 0;
    currentSize(w, h);
    return static_cast<std::uint16_t>(std::clamp(h, 0, 65535));
}

void X11DisplayMode::set_resolution(std::uint16_t width, std::uint16_t height)
{
    Primary p(m_dpy);
    if (!p.valid())
        return;
    if (p.crtc->width == width && p.crtc->height == height)
        return;

    const bool side = sideways(p.crtc->rotation);
    const XRRModeInfo *current = p.mode(p.crtc->mode);
    const double refresh = current ? refreshOf(*current) : 0.0;

    // Among the output's modes of that size, the one closest to today's refresh rate.
    const XRRModeInfo *best = nullptr;
    for (int i = 0; i < p.output->nmode; ++i) {
        const XRRModeInfo *m = p.mode(p.output->modes[i]);
        if (!m)
            continue;
        const unsigned mw = side ? m->height : m->width;
        const unsigned mh = side ? m->width : m->height;
        if (mw != width || mh != height)
            continue;
        if (!best || std::fabs(refreshOf(*m) - refresh) < std::fabs(refreshOf(*best) - refresh))
            best = m;
    }
    if (!best)
        return;

    // The screen must hold every active CRTC, this one at its new size.
    int fbW = p.crtc->x + width, fbH = p.crtc->y + height;
    for (int i = 0; i < p.res->ncrtc; ++i) {
        if (p.res->crtcs[i] == p.output->crtc)
            continue;
        XRRCrtcInfo *other = XRRGetCrtcInfo(m_dpy, p.res, p.res->crtcs[i]);
        if (other && other->mode != None) {
            fbW = std::max(fbW, other->x + int(other->width));
            fbH = std::max(fbH, other->y + int(other->height));
        }
        if (other)
            XRRFreeCrtcInfo(other);
    }

    const int screen = DefaultScreen(m_dpy);
    const Window root = RootWindow(m_dpy, screen);
    int curW = DisplayWidth(m_dpy, screen), curH = DisplayHeight(m_dpy, screen);
    rootSize(m_dpy, curW, curH);
    // Size and millimetres as the connection started: both old, but their ratio
    // is the display's pixel size, which a mode change keeps.
    const double mmPerPx = DisplayWidth(m_dpy, screen) > 0
                               ? double(DisplayWidthMM(m_dpy, screen)) / DisplayWidth(m_dpy, screen)
                               : 25.4 / 96.0;
    const double mmPerPy = DisplayHeight(m_dpy, screen) > 0
                               ? double(DisplayHeightMM(m_dpy, screen)) / DisplayHeight(m_dpy, screen)
                               : 25.4 / 96.0;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    XRRGetScreenSizeRange(m_dpy, root, &minW, &minH, &maxW, &maxH);
    auto setScreen = [&](int w, int h) {
        w = std::clamp(w, minW, maxW);
        h = std::clamp(h, minH, maxH);
        XRRSetScreenSize(m_dpy, root, w, h, int(std::lround(w * mmPerPx)),
                         int(std::lround(h * mmPerPy)));
    };

    // A refused change must not end the program through Xlib's default handler.
    XSync(m_dpy, False);
    auto *previous = XSetErrorHandler(ignoreXError);
    XGrabServer(m_dpy);
    const int growW = std::max(curW, fbW), growH = std::max(curH, fbH);
    if (growW != curW || growH != curH)
        setScreen(growW, growH);
    // Cloned outputs on the same CRTC keep following it.
    XRRSetCrtcConfig(m_dpy, p.res, p.output->crtc, CurrentTime, p.crtc->x, p.crtc->y, best->id,
                     p.crtc->rotation, p.crtc->outputs, p.crtc->noutput);
    if (growW != fbW || growH != fbH)
        setScreen(fbW, fbH);
    XUngrabServer(m_dpy);
    XSync(m_dpy, False);
    XSetErrorHandler(previous);
}
