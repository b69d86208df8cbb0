// SPDX-License-Identifier: GPL-3.0-or-later
#include "damagelog.h"

#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

// Gathers damage events on an X connection of its own and joins them into frames. Events come in
// through read, which readUntilQuiet and serverNow call in a loop, so frames can also grow while
// the time is being asked for. If the display or the extension is missing, m_damage stays 0 and
// isOpen is false; the reading methods need an open log.
DamageLog::DamageLog(const QByteArray &display, unsigned long window)
    : m_dpy(XOpenDisplay(display.constData()))
{
    int error = 0;
    if (!m_dpy || !XDamageQueryExtension(m_dpy, &m_event, &error))
        return;
    m_damage = XDamageCreate(m_dpy, window, XDamageReportRawRectangles);
    // Its property changes tell the server's time.
    m_clock = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(m_dpy, m_clock, PropertyChangeMask);
    XSync(m_dpy, False);
}

DamageLog::~DamageLog()
{
    if (!m_dpy)
        return;
    if (m_damage)
        XDamageDestroy(m_dpy, m_damage);
    if (m_clock)
        XDestroyWindow(m_dpy, m_clock);
    XCloseDisplay(m_dpy);
}

void DamageLog::read(int ms)
{
    pollfd pfd{ConnectionNumber(m_dpy), POLLIN, 0};
    // XPending comes first because events already in Xlib's queue would not wake poll; it also
    // flushes pending requests to the server.
    if (!XPending(m_dpy) && ::poll(&pfd, 1, ms) <= 0)
        return;
    while (XPending(m_dpy)) {
        XEvent e;
        XNextEvent(m_dpy, &e);
        if (e.type == PropertyNotify && e.xproperty.window == m_clock) {
            m_serverTime = e.xproperty.time;
        } else if (e.type == m_event + XDamageNotify) {
            const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
            // Rectangles 10 wide at x = 0 and x = 20, of one height, end up as one box 30 wide.
            m_open = m_open.united(QRect(d.area.x, d.area.y, d.area.width, d.area.height));
            if (!d.more) {
                frames.append({m_open, d.timestamp});
                m_open = QRect();
            }
        }
    }
}

void DamageLog::readUntilQuiet(int quietMs, int atMostMs)
{
    QElapsedTimer all, quiet;
    all.start();
    quiet.start();
    while (all.elapsed() < atMostMs && quiet.elapsed() < quietMs) {
        const qsizetype seen = frames.size();
        read(5);
        // Only a completed frame restarts the quiet time; other events do not.
        if (frames.size() != seen)
            quiet.restart();
    }
}

unsigned long DamageLog::serverNow()
{
    // Zero means no answer yet, and is also what the caller gets after five seconds without one.
    m_serverTime = 0;
    const unsigned char byte = 0;
    // The server reports a replaced property even when its value is the same, so each call gets a
    // fresh stamp.
    XChangeProperty(m_dpy, m_clock, XA_WM_NAME, XA_STRING, 8, PropModeReplace, &byte, 1);
    QElapsedTimer t;
    t.start();
    while (m_serverTime == 0 && t.elapsed() < 5000)
        read(50);
    return m_serverTime;
}
