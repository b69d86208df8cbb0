// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>

class DisplayMode;
class X11DisplayMode;
struct _XDisplay;

// The program's hold on its display for the whole run. Made before Qt starts:
// it forks the exit guardian while no thread exists yet, and on X it makes
// sure this is the only copy, puts back a mode a vanished copy left changed,
// and sets Qt's scale so that the window fits the screen it will have. Under
// XWayland it changes nothing: the outputs are the Wayland desktop's.
class AheadJobs;

class DisplaySession
{
public:
    // `platform`: the platform Qt is asked for (its -platform, else
    // QT_QPA_PLATFORM); `displayName`: its -display, empty for $DISPLAY.
    DisplaySession(const QByteArray &platform, const QByteArray &displayName);
    ~DisplaySession();
    // The guardian is forked before the process has a second thread (it goes
    // on with this process's Xlib); the session starts it if nothing did.
    static void startGuardian(const QByteArray &platform);
    DisplaySession(const DisplaySession &) = delete;
    DisplaySession &operator=(const DisplaySession &) = delete;

    // Another copy runs here; its window was brought to the front instead,
    // or it does not answer: this one does not start, and ends with
    // anotherCopyStatus().
    bool anotherCopyRaised() const { return m_anotherCopy; }
    int anotherCopyStatus() const { return m_anotherCopyStatus; }
    // Below 1 where the window must be shown smaller than its own size: Qt
    // then runs at one device pixel per pixel, and the window is scaled by
    // this much on top.
    double windowScale() const { return m_windowScale; }

    // Once Qt has started: the display the window is shown on.
    DisplayMode &displayMode();
    // Starts on `jobs` the change the window asks for when it is made, so
    // that it is done while the window is built (on X; elsewhere nothing).
    void changeModeAhead(AheadJobs &jobs);
    // Lets a later start bring this window to the front.
    void announceWindow(unsigned long window);

private:
    // Sets Qt's scale so that the window fits a primary output of that size.
    void fitWindow(_XDisplay *dpy, int width, int height);

    std::unique_ptr<X11DisplayMode> m_x11;
    std::unique_ptr<DisplayMode> m_mode;
    unsigned long m_owner = 0;
    bool m_anotherCopy = false;
    int m_anotherCopyStatus = 0;
    bool m_desktopPlaces = false;
    double m_windowScale = 1.0;
};
