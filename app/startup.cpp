// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "display/displaysession.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace
{
Q_LOGGING_CATEGORY(lcWayland, "wayland")

struct Held {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};

QtMessageHandler g_previous = nullptr;
QList<Held> *g_held = nullptr;
QByteArray g_name;
// Qt's xcb thread may speak while the main thread does.
std::mutex g_lock;

void holdOrFail(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
{
    const std::lock_guard<std::mutex> locked(g_lock);
    if (!g_held) // the guard has just gone: pass it on as usual
        return g_previous(type, ctx, text);
    if (type != QtFatalMsg) {
        g_held->append({type, ctx.category, ctx.file, ctx.function, ctx.line, text});
        return;
    }
    // Qt's own account of why is the warning it gave first about its
    // platform (it cannot connect to the display, say); else the fatal text.
    QString why = text.section(QLatin1Char('\n'), 0, 0);
    for (const Held &h : *g_held)
        if ((h.category.startsWith("qt.qpa") || h.category == lcWayland().categoryName()) &&
            h.type >= QtWarningMsg) {
            why = h.text.section(QLatin1Char('\n'), 0, 0);
            break;
        }
    std::fprintf(stderr, "%s: no display to show the window on: %s\n", g_name.constData(),
                 why.trimmed().toLocal8Bit().constData());
    std::fflush(stderr);
    ::_exit(1);
}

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

bool mayStartOnWayland(int argc, char *argv[])
{
    const QByteArray asked = DisplaySession::platformAsked(argc, argv);
    // Asked for nothing, Qt starts on Wayland in a Wayland session.
    return asked.isEmpty() ? qgetenv("XDG_SESSION_TYPE") == "wayland" : asked.contains("wayland");
}
} // namespace

void routeWaylandLog(int argc, char *argv[])
{
    if (!mayStartOnWayland(argc, argv))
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

StartupGuard::StartupGuard(const char *argv0)
{
    g_name = QFileInfo(QString::fromLocal8Bit(argv0)).fileName().toLocal8Bit();
    g_held = new QList<Held>;
    g_previous = qInstallMessageHandler(holdOrFail);
}

StartupGuard::~StartupGuard()
{
    qInstallMessageHandler(g_previous);
    QList<Held> held;
    {
        const std::lock_guard<std::mutex> locked(g_lock);
        held = std::move(*g_held);
        delete g_held;
        g_held = nullptr;
    }
    for (const Held &h : held) {
        const QMessageLogContext ctx(h.file.isEmpty() ? nullptr : h.file.constData(), h.line,
                                     h.function.isEmpty() ? nullptr : h.function.constData(),
                                     // Qt's own messages may have no category.
                                     h.category.isEmpty() ? nullptr : h.category.constData());
        qt_message_output(h.type, ctx, h.text);
    }
}
