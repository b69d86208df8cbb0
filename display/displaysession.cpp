// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/displaysession.h"

#include "display/displayguardian.h"
#include "display/fitscale.h"
#include "display/x11displaymode.h"
#include "display/x11dpi.h"
#include "display/x11record.h"
#include "display/x11screen.h"
#include "process/x11instance.h"

#include <QByteArray>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The window's outer size, which must fit; the mode it is shown at.
constexpr int kOuterWidth = 1008;
constexpr int kOuterHeight = 707;
constexpr int kModeWidth = 1024;
constexpr int kModeHeight = 768;

// Whether Qt will most likely run on X, where the mode is ours to change.
bool platformIsX(const QByteArray &platform)
{
    if (platform.isEmpty())
        return qgetenv("XDG_SESSION_TYPE") != "wayland" ||
               qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray first = platform.split(';').constFirst().split(':').constFirst();
    if (first == "xcb")
        return true;
    // "wayland;xcb" with no Wayland to reach ends on X.
    return platform.split(';').contains("xcb") && first.startsWith("wayland") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Whether Qt can end up on X at all: by its own choice, or xcb in the list.
bool mayEndOnX(const QByteArray &platform)
{
    if (platform.isEmpty())
        return true;
    const QList<QByteArray> names = platform.split(';');
    return std::any_of(names.begin(), names.end(), [](const QByteArray &name) {
        return name.split(':').constFirst().trimmed() == "xcb";
    });
}

bool isXWayland(const char *displayName)
{
    Display *dpy = XOpenDisplay(displayName);
    if (!dpy)
        return false;
    const bool xwayland = x11IsXWayland(dpy);
    XCloseDisplay(dpy);
    return xwayland;
}

double envScale(const char *name)
{
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const double f = v.toDouble(&ok);
    return ok && f > 0 ? f : 1.0;
}

// How long a copy that holds the selection has to show its window, and to
// answer once it has.
constexpr int kCopyShowsWindowMs = 5000;
constexpr int kCopyAnswersMs = 2000;

void sayWhoRuns(const RunningCopy &running)
{
    const std::string pid = running.pid > 0 ? " (pid " + std::to_string(running.pid) + ")" : "";
    switch (running.kind) {
    case RunningCopy::Answered:
        std::fprintf(stderr,
                     "voltlab: a copy already runs on this display%s; its window is "
                     "brought to the front\n",
                     pid.c_str());
        break;
    case RunningCopy::Silent:
        std::fprintf(stderr,
                     "voltlab: a copy already runs on this display%s but does not answer: it "
                     "is stopped or hung; no second copy is started\n",
                     pid.c_str());
        break;
    case RunningCopy::NotACopy:
        std::fprintf(stderr, "voltlab: another client, no copy of this program, holds its "
                             "selection on this display; no second copy is started\n");
        break;
    case RunningCopy::Gone:
        break;
    }
    std::fflush(stderr);
}
} // namespace

void DisplaySession::startGuardian(const QByteArray &platform)
{
    // Only on X is there a mode to guard; a platform list without xcb never
    // ends there, so it needs no second process.
    if (mayEndOnX(platform))
        DisplayGuardian::start();
}

DisplaySession::DisplaySession(const QByteArray &platform, const QByteArray &displayName)
{
    startGuardian(platform);
    if (!platformIsX(platform))
        return;
    const char *name = displayName.isEmpty() ? nullptr : displayName.constData();
    m_x11 = X11DisplayMode::open(name);
    if (!m_x11) {
        // No RandR to change the mode with: the window must still fit the
        // screen as it is. XWayland's is the desktop's to place windows on.
        Display *dpy = XOpenDisplay(name);
        if (!dpy)
            return;
        m_desktopPlaces = x11IsXWayland(dpy);
        int width = 0, height = 0;
        if (!m_desktopPlaces && x11RootSize(dpy, width, height))
            fitWindow(dpy, width, height);
        XCloseDisplay(dpy);
        return;
    }
    _XDisplay *dpy = m_x11->display();
    // A holder that goes between two looks leaves the selection to be taken
    // again; one that goes each time, to be done without.
    for (int look = 0; look < 2 && !x11ClaimInstance(dpy, m_owner); ++look) {
        const RunningCopy running = x11RaiseRunningCopy(dpy, kCopyShowsWindowMs, kCopyAnswersMs);
        if (running.kind == RunningCopy::Gone)
            continue;
        sayWhoRuns(running);
        m_anotherCopy = true;
        m_anotherCopyStatus = running.kind == RunningCopy::Answered ? 0 : 1;
        m_x11.reset();
        return;
    }
    m_x11->setClaimed(m_owner != 0);
    // A record with no copy running: that copy ended without putting the
    // teacher's mode back. Back it goes, once checked, and it is the mode to
    // return to.
    x11PutBackLeft(dpy);

    if (const auto after = x11PrimaryAfterChange(dpy, kModeWidth, kModeHeight))
        fitWindow(dpy, after->width, after->height);
}

void DisplaySession::fitWindow(_XDisplay *dpy, int width, int height)
{
    const double user = envScale("QT_SCALE_FACTOR");
    const double xft = x11XftDpi(dpy);
    const double screen =
        qgetenv("QT_ENABLE_HIGHDPI_SCALING") == "0" || xft <= 0 ? 1.0 : xft / 96.0;
    const double natural = user * screen;
    const double fit = fittingScale(kOuterWidth, kOuterHeight, width, height, natural);
    if (fit >= 1.0 || !kWidgetsClippedBelowRatioOne) {
        if (fit != natural)
            qputenv("QT_SCALE_FACTOR", QByteArray::number(fit / screen, 'g', 6));
        return;
    }
    // Qt runs at one device pixel per pixel, and the window is scaled by
    // what is left.
    m_windowScale = fit;
    if (natural != 1.0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(1.0 / screen, 'g', 6));
}

DisplaySession::~DisplaySession()
{
    // The mode goes back before the connection that holds the selection closes.
    m_mode.reset();
    m_x11.reset();
}

DisplayMode &DisplaySession::displayMode()
{
    if (m_mode)
        return *m_mode;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const char *qtDisplay = x && x->display() ? DisplayString(x->display()) : nullptr;
        if (m_x11 && qtDisplay && std::strcmp(qtDisplay, DisplayString(m_x11->display())) == 0) {
            m_mode = std::move(m_x11);
            return *m_mode;
        }
        if (auto other = X11DisplayMode::open(qtDisplay)) {
            m_mode = std::move(other);
            return *m_mode;
        }
        m_desktopPlaces = m_desktopPlaces || isXWayland(qtDisplay);
    }
    m_mode = std::make_unique<FixedDisplayMode>(
        m_desktopPlaces || QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
    return *m_mode;
}

void DisplaySession::changeModeAhead(AheadJobs &jobs)
{
    if (auto *x11 = dynamic_cast<X11DisplayMode *>(&displayMode()))
        x11->changeAhead(jobs, kModeWidth, kModeHeight);
}

void DisplaySession::announceWindow(unsigned long window)
{
    // The selection's window lives on the connection opened before Qt.
    X11DisplayMode *x = m_x11 ? m_x11.get() : dynamic_cast<X11DisplayMode *>(m_mode.get());
    if (x && m_owner)
        x11AnnounceWindow(x->display(), m_owner, window);
}
