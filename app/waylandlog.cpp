// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/waylandlog.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>

namespace
{
Q_LOGGING_CATEGORY(lcWayland, "wayland")

void waylandLog(const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    QByteArray line = QByteArray(text).trimmed();
    // The program's line says that it is an error.
    if (line.startsWith("error: "))
        line.remove(0, 7);
    qCWarning(lcWayland, "%s", line.constData());
}

bool mayStartOnWayland(const QByteArray &platform)
{
    // Asked for nothing, Qt starts on Wayland in a Wayland session.
    return platform.isEmpty() ? qgetenv("XDG_SESSION_TYPE") == "wayland"
                              : platform.contains("wayland");
}
} // namespace

void routeWaylandLog(const QByteArray &platform)
{
    if (!mayStartOnWayland(platform))
        return;
    // The same library Qt's Wayland plugin loads; kept loaded, as it is then.
    void *library = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return; // no Wayland here: nothing of its own to say
    using LogFunction = void (*)(const char *, va_list);
    if (auto setHandler =
            reinterpret_cast<void (*)(LogFunction)>(::dlsym(library, "wl_log_set_handler_client")))
        setHandler(waylandLog);
}
