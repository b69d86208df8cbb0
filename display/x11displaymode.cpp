// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/x11displaymode.h"

#include "ahead/aheadjobs.h"
#include "display/displayguardian.h"
#include "display/plan.h"
#include "display/x11record.h"
#include "display/x11screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <QRect>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{
// Changes the primary output's mode, one change at a time, and puts it back. A change reads the
// screen, plans the target, records it, tells the guardian and only then applies it; m_record is
// set while that change stands. The change may also run ahead as a posted job, so the public
// methods that use its results call settle first. The private steps, change, putBack and
// currentGeometry, must not: change runs inside that job and would wait for itself.
std::uint16_t clamp16(int v)
{
    // 70000 becomes 65535, where a plain cast would wrap it to 4464.
    return static_cast<std::uint16_t>(std::clamp(v, 0, 65535));
}

void report(const char *what, int width, int height, const std::string &why)
{
    std::fprintf(stderr, "voltlab: the X server refused %s %dx%d: %s\n", what, width, height,
                 why.c_str());
    std::fflush(stderr);
}
} // namespace

std::unique_ptr<X11DisplayMode> X11DisplayMode::open(const char *displayName)
{
    Display *dpy = XOpenDisplay(displayName);
    if (!dpy)
        return nullptr;
    int major = 0, minor = 0;
    // RandR 1.2 is refused, 1.3 and 2.0 pass.
    if (!XRRQueryVersion(dpy, &major, &minor) || major < 1 || (major == 1 && minor < 3) ||
        x11IsXWayland(dpy)) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    x11WatchScreen(dpy);
    return std::unique_ptr<X11DisplayMode>(new X11DisplayMode(dpy));
}

X11DisplayMode::~X11DisplayMode()
{
    putBackTeachers();
    XCloseDisplay(m_dpy);
}

void X11DisplayMode::settle() const
{
    if (m_aheadJob) {
        m_jobs->wait(m_aheadJob);
        m_aheadJob = 0;
    }
}

QRect X11DisplayMode::currentGeometry() const
{
    // Without a geometry for the primary, the whole root window stands in.
    if (const auto r = x11PrimaryGeometry(m_dpy))
        return QRect(r->x, r->y, r->width, r->height);
    int w = 0, h = 0;
    x11RootSize(m_dpy, w, h);
    return QRect(0, 0, w, h);
}

QRect X11DisplayMode::outputGeometry() const
{
    settle();
    return currentGeometry();
}

void X11DisplayMode::noteFound() const
{
    if (!m_found)
        m_found = currentGeometry().size();
}

std::uint16_t X11DisplayMode::foundWidth() const
{
    settle();
    noteFound();
    return clamp16(m_found->width());
}

std::uint16_t X11DisplayMode::foundHeight() const
{
    settle();
    noteFound();
    return clamp16(m_found->height());
}

void X11DisplayMode::changeAhead(AheadJobs &jobs, std::uint16_t width, std::uint16_t height)
{
    settle();
    if (m_record || m_aheadPending)
        return;
    m_jobs = &jobs;
    // Stays set after the job has finished, until set_resolution or restore clears it; meanwhile
    // width and height report the saved size if the change was made.
    m_aheadPending = true;
    m_aheadWidth = width;
    m_aheadHeight = height;
    m_aheadJob = jobs.post([this, width, height] { change(width, height); });
}

void X11DisplayMode::enterLabMode(std::uint16_t width, std::uint16_t height)
{
    settle();
    if (m_aheadPending) {
        m_aheadPending = false;
        if (width == m_aheadWidth && height == m_aheadHeight)
            return; // made already
        putBack();
    }
    change(width, height);
}

void X11DisplayMode::change(std::uint16_t width, std::uint16_t height)
{
    if (m_record)
        return; // one change a run: the record holds what it found
    noteFound();
    std::string refused;
    std::optional<DisplayRecord> made;
    {
        X11Transaction t(m_dpy);
        const unsigned long primary = x11PrimaryCrtc(m_dpy);
        const auto now = x11ReadScreen(m_dpy);
        if (!now || !primary)
            return;
        const auto target =
            planChange(*now, primary, width, height, x11ModesShowing(m_dpy, *now, width, height));
        if (!target)
            return;
        DisplayRecord record{long(::getpid()), primary, *now, *target};
        // With the guardian and on the server before the change, so that no
        // ending loses it; the guardian first, so that no ending (one inside
        // the write, out of memory) leaves a record nobody takes away.
        DisplayGuardian::hold(DisplayString(m_dpy), m_claimed, record);
        x11WriteRecord(m_dpy, record);
        if (x11ApplyScreen(m_dpy, t, *now, *target)) {
            m_record = std::move(record);
            return;
        }
        refused = t.error();
        made = std::move(record);
    }
    // Refused: what did change goes back, and nothing is left recorded.
    report("the display mode", width, height, refused);
    x11PutBackOwn(m_dpy, *made, m_claimed);
    ExitGuardian::release();
}

void X11DisplayMode::putBackTeachers()
{
    settle();
    m_aheadPending = false;
    putBack();
}

void X11DisplayMode::putBack()
{
    if (!m_record)
        return;
    std::string error;
    if (!x11PutBackOwn(m_dpy, *m_record, m_claimed, &error) && !error.empty())
        report("the mode found at start,", m_found->width(), m_found->height(), error);
    ExitGuardian::release();
    m_record.reset();
}
