// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/startmessages.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
struct Held {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};

QtMessageHandler g_previous = nullptr;
bool g_installed = false;
// Qt's xcb thread may speak while the main thread does.
std::mutex g_lock;
QList<Held> *g_held = nullptr;
QByteArray g_name;
// Written once, under the lock, before g_whyKept says so; a signal handler
// only reads it after that.
char g_why[480];
std::atomic<bool> g_whyKept{false};

void keepWhy(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (g_whyKept.load(std::memory_order_acquire))
        return;
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (ctx.category && *ctx.category && std::strcmp(ctx.category, "default") != 0)
        line = QLatin1String(ctx.category) + QLatin1String(": ") + line;
    const QByteArray bytes = line.toLocal8Bit();
    const std::size_t n = std::min(sizeof g_why - 1, std::size_t(bytes.size()));
    std::memcpy(g_why, bytes.constData(), n);
    g_why[n] = '\0';
    g_whyKept.store(true, std::memory_order_release);
}

[[noreturn]] void failStart(const QString &text)
{
    // Qt's own account of why is the warning it gave first about its
    // platform (it cannot connect to the display, say); else the fatal text.
    QString why = text.section(QLatin1Char('\n'), 0, 0);
    for (const Held &h : *g_held)
        if ((h.category.startsWith("qt.qpa") || h.category == "wayland") &&
            h.type >= QtWarningMsg) {
            why = h.text.section(QLatin1Char('\n'), 0, 0);
            break;
        }
    std::fprintf(stderr, "%s: no display to show the window on: %s\n", g_name.constData(),
                 why.trimmed().toLocal8Bit().constData());
    std::fflush(stderr);
    ::_exit(1);
}

void capture(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
{
    {
        const std::lock_guard<std::mutex> locked(g_lock);
        keepWhy(type, ctx, text);
        if (g_held) {
            if (type == QtFatalMsg)
                failStart(text);
            g_held->append({type, ctx.category, ctx.file, ctx.function, ctx.line, text});
            return;
        }
    }
    g_previous(type, ctx, text);
}
} // namespace

void StartMessages::hold(const char *name)
{
    if (g_installed)
        return;
    g_name = name;
    g_whyKept = false;
    g_held = new QList<Held>;
    g_previous = qInstallMessageHandler(capture);
    g_installed = true;
}

void StartMessages::passOn()
{
    QList<Held> held;
    {
        const std::lock_guard<std::mutex> locked(g_lock);
        if (!g_held)
            return;
        held = std::move(*g_held);
        delete g_held;
        g_held = nullptr;
    }
    for (const Held &h : held) {
        const QMessageLogContext ctx(h.file.isEmpty() ? nullptr : h.file.constData(), h.line,
                                     h.function.isEmpty() ? nullptr : h.function.constData(),
                                     // Qt's own messages may have no category.
                                     h.category.isEmpty() ? nullptr : h.category.constData());
        g_previous(h.type, ctx, h.text);
    }
}

void StartMessages::finish()
{
    passOn();
    if (!g_installed)
        return;
    // Whoever set a handler since keeps theirs.
    if (const QtMessageHandler now = qInstallMessageHandler(g_previous); now != capture)
        qInstallMessageHandler(now);
    g_installed = false;
}

const char *StartMessages::firstWarning()
{
    return g_whyKept.load(std::memory_order_acquire) ? g_why : "";
}
