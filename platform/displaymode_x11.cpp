// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/displaymode_x11.h"

#include "platform/exitguardian.h"
#include "platform/x11instance.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <QRect>

#include <algorithm>
#include <unistd.h>

namespace
{
// Switches the primary output to another size and later returns to the layout found before the
// first switch. set_resolution() hands x11ChangePrimary() a callback that stores the old layout in
// m_saved, writes it to the server and alerts the guardian. restore() undoes this and empties
// m_saved, which alone tells whether a change is outstanding. width() and height() ask
// outputGeometry() anew each time and limit the answer to 16 bits.
std::uint16_t clamp16(int v)
{
    return static_cast<std::uint16_t>(std::clamp(v, 0, 65535));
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
    x11WatchScreen(dpy);
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<X11DisplayMode>(new X11DisplayMode(dpy));
}

X11DisplayMode::~X11DisplayMode()
{
    // Needs the connection, so it comes before the close.
    restore();
    XCloseDisplay(m_dpy);
}

QRect X11DisplayMode::outputGeometry() const
{
    if (const auto r = x11PrimaryGeometry(m_dpy))
        return QRect(r->x, r->y, r->width, r->height);
    int w = 0, h = 0;
    x11RootSize(m_dpy, w, h);
    return QRect(0, 0, w, h);
}

std::uint16_t X11DisplayMode::width() const
{
    return clamp16(outputGeometry().width());
}

std::uint16_t X11DisplayMode::height() const
{
    return clamp16(outputGeometry().height());
}

void X11DisplayMode::set_resolution(std::uint16_t width, std::uint16_t height)
{
    if (m_saved && width == m_savedWidth && height == m_savedHeight) {
        restore();
        return;
    }
    // Taken before the change, since a request for this size is what later triggers restore().
    const QRect before = outputGeometry();
    x11ChangePrimary(m_dpy, width, height, [&](const X11Layout &now) {
        if (!m_saved) {
            m_saved = now;
            m_savedWidth = before.width();
            m_savedHeight = before.height();
        } else {
            // A second change keeps what the first found; it adds what only it touches.
            for (const X11Layout::Crtc &c : now.crtcs)
                if (std::none_of(m_saved->crtcs.begin(), m_saved->crtcs.end(),
                                 [&](const X11Layout::Crtc &s) { return s.id == c.id; }))
                    m_saved->crtcs.push_back(c);
        }
        // On the server before the change, so that no ending loses it.
        x11WriteRecord(m_dpy, {long(::getpid()), m_saved->serialize()});
        // After the record, since the guardian restores from what is written there.
        ExitGuardian::hold(DisplayString(m_dpy));
        return true;
    });
}

void X11DisplayMode::restore()
{
    if (!m_saved)
        return;
    x11RestoreLayout(m_dpy, *m_saved);
    // Only once the layout is back: dying earlier must leave the guardian its record.
    x11DeleteRecord(m_dpy);
    ExitGuardian::release();
    m_saved.reset();
}
