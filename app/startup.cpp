#include "app/startup.h"

#include <QByteArray>

#include <X11/Xlib.h>

QString missingDisplayReason()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const bool wantsX = platform.isEmpty() || platform.startsWith("xcb");
    const bool wantsWayland = platform.isEmpty() || platform.startsWith("wayland");
    if (!platform.isEmpty() && !wantsX && !wantsWayland)
        return {}; // offscreen, vnc and the like need no display

    if (wantsWayland && !wayland.isEmpty())
        return {};
    if (wantsX && !display.isEmpty()) {
        if (Display *dpy = XOpenDisplay(display.constData())) {
            XCloseDisplay(dpy);
            return {};
        }
        return QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(display));
    }
    return QStringLiteral("no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
}
