// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/startfailure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace
{
// What a start that crashes ends by; SIGABRT is Qt's qFatal, SIGTRAP GLib's
// g_error (a breakpoint instruction).
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

std::atomic<bool> g_starting{false};
char g_name[64] = "voltlab";
// Written once, under the lock, before g_whyKept says so; the signal handler
// only reads it after that.
char g_why[480];
std::atomic<bool> g_whyKept{false};
std::mutex g_whyLock;
// Qt's threads read it while the handler is put back in front.
std::atomic<QtMessageHandler> g_chain{nullptr};
struct sigaction g_saved[std::size(kCrashSignals)];
bool g_taken[std::size(kCrashSignals)] = {};

void copyInto(char *to, std::size_t size, const QByteArray &from)
{
    const std::size_t n = std::min(size - 1, std::size_t(from.size()));
    std::memcpy(to, from.constData(), n);
    to[n] = '\0';
}

void noteMessage(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
{
    // Qt's messages come from its own threads too.
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && g_starting &&
        !g_whyKept.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> locked(g_whyLock);
        if (!g_whyKept.load(std::memory_order_relaxed)) {
            QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
            if (ctx.category && *ctx.category && std::strcmp(ctx.category, "default") != 0)
                line = QLatin1String(ctx.category) + QLatin1String(": ") + line;
            copyInto(g_why, sizeof g_why, line.toLocal8Bit());
            g_whyKept.store(true, std::memory_order_release);
        }
    }
    g_chain.load()(type, ctx, text);
}

// The handler installed meanwhile (the one that holds Qt's messages while Qt
// starts) may have gone and put back the one it found: this one comes first
// again, and whatever is there now gets each message after it.
void noteFromHere()
{
    const QtMessageHandler was = qInstallMessageHandler(noteMessage);
    if (was != noteMessage)
        g_chain.store(was);
}

void append(char *line, std::size_t size, std::size_t &at, const char *text)
{
    while (*text && at + 1 < size)
        line[at++] = *text++;
}

bool isCrash(int sig)
{
    return std::find(std::begin(kCrashSignals), std::end(kCrashSignals), sig) !=
           std::end(kCrashSignals);
}

void onCrash(int sig, siginfo_t *info, void *)
{
    StartFailure::report(sig);
    // The handler found at start has it now: a fault comes again on return,
    // a signal sent is sent again. A breakpoint does not come again (the
    // program would run on past it, into g_error's endless loop): raised.
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == sig && g_taken[i])
            ::sigaction(sig, &g_saved[i], nullptr);
    if (info->si_code <= 0 || sig == SIGTRAP)
        ::raise(sig);
}

class DrawnWatch;
QPointer<DrawnWatch> g_watch;

// The start is over once a window has been drawn: Qt draws a widget's window
// while it handles its first expose, and the queued call comes after that.
class DrawnWatch : public QObject
{
public:
    explicit DrawnWatch(QObject *parent) : QObject(parent) {}
    ~DrawnWatch() override
    {
        g_watch = nullptr;
        StartFailure::finish();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow *>(watched)->isExposed())
            QMetaObject::invokeMethod(this, &StartFailure::finish, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void StartFailure::begin(const char *argv0)
{
    if (g_starting)
        return;
    if (argv0 && *argv0) {
        const char *slash = std::strrchr(argv0, '/');
        copyInto(g_name, sizeof g_name, QByteArray(slash ? slash + 1 : argv0));
    }
    g_whyKept = false;
    g_starting = true;
    noteFromHere();
    struct sigaction sa = {};
    sa.sa_sigaction = onCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
        g_taken[i] = ::sigaction(kCrashSignals[i], &sa, &g_saved[i]) == 0;
}

void StartFailure::watch(QObject *owner)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!g_starting || g_watch || !app)
        return;
    noteFromHere();
    g_watch = new DrawnWatch(owner);
    app->installEventFilter(g_watch);
}

void StartFailure::finish()
{
    if (!g_starting.exchange(false))
        return;
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
        struct sigaction now = {};
        // Whoever set one since keeps theirs.
        if (g_taken[i] && ::sigaction(kCrashSignals[i], nullptr, &now) == 0 &&
            (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onCrash)
            ::sigaction(kCrashSignals[i], &g_saved[i], nullptr);
        g_taken[i] = false;
    }
    const QtMessageHandler now = qInstallMessageHandler(g_chain.load());
    if (now != noteMessage)
        qInstallMessageHandler(now);
    if (g_watch)
        g_watch->deleteLater();
}

void StartFailure::report(int signalNumber)
{
    if (!g_starting.exchange(false))
        return;
    char line[640];
    std::size_t at = 0;
    const char *abbrev = ::sigabbrev_np(signalNumber);
    append(line, sizeof line, at, g_name);
    append(line, sizeof line, at, ": could not start: ");
    append(line, sizeof line, at, isCrash(signalNumber) ? "it crashed (SIG" : "stuck until SIG");
    append(line, sizeof line, at, abbrev ? abbrev : "?");
    append(line, sizeof line, at, isCrash(signalNumber) ? ")" : " ended it");
    if (g_whyKept.load(std::memory_order_acquire)) {
        append(line, sizeof line, at, "; Qt said first: ");
        append(line, sizeof line, at, g_why);
    }
    line[at++] = '\n';
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, at);
}
