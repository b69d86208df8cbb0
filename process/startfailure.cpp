// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/startfailure.h"

#include "process/startmessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace
{
// What a start that crashes ends by; SIGABRT is Qt's qFatal, SIGTRAP GLib's
// g_error (a breakpoint instruction).
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

std::atomic<bool> g_starting{false};
char g_name[64] = "voltlab";
struct sigaction g_saved[std::size(kCrashSignals)];
bool g_taken[std::size(kCrashSignals)] = {};

void copyInto(char *to, std::size_t size, const QByteArray &from)
{
    const std::size_t n = std::min(size - 1, std::size_t(from.size()));
    std::memcpy(to, from.constData(), n);
    to[n] = '\0';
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

// The line of a start that did not come to its window, once; `how` it ended.
// Async-signal-safe.
void writeLine(const char *how)
{
    if (!g_starting.exchange(false))
        return;
    char line[640];
    std::size_t at = 0;
    append(line, sizeof line, at, g_name);
    append(line, sizeof line, at, ": could not start: ");
    append(line, sizeof line, at, how);
    if (const char *why = StartMessages::firstWarning(); *why) {
        append(line, sizeof line, at, "; Qt said first: ");
        append(line, sizeof line, at, why);
    }
    line[at++] = '\n';
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, at);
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
    Q_OBJECT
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

void StartFailure::begin(const char *name)
{
    if (g_starting)
        return;
    if (name && *name)
        copyInto(g_name, sizeof g_name, QByteArray(name));
    g_starting = true;
    // Qt ends a start itself with exit() where its connection to the X server
    // breaks. The program's own ends finish the watch first.
    static const bool exitWatched = std::atexit(&StartFailure::reportQtEnded) == 0;
    Q_UNUSED(exitWatched);
    StartMessages::hold(g_name);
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
    g_watch = new DrawnWatch(owner);
    app->installEventFilter(g_watch);
}

bool StartFailure::starting()
{
    return g_starting;
}

void StartFailure::finish()
{
    // Also after a report: a run that goes on past it passes Qt's messages on.
    g_starting = false;
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
        struct sigaction now = {};
        // Whoever set one since keeps theirs.
        if (g_taken[i] && ::sigaction(kCrashSignals[i], nullptr, &now) == 0 &&
            (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onCrash)
            ::sigaction(kCrashSignals[i], &g_saved[i], nullptr);
        g_taken[i] = false;
    }
    StartMessages::finish();
    if (g_watch)
        g_watch->deleteLater();
}

void StartFailure::report(int signalNumber)
{
    char how[64];
    std::size_t at = 0;
    const char *abbrev = ::sigabbrev_np(signalNumber);
    append(how, sizeof how, at, isCrash(signalNumber) ? "it crashed (SIG" : "stuck until SIG");
    append(how, sizeof how, at, abbrev ? abbrev : "?");
    append(how, sizeof how, at, isCrash(signalNumber) ? ")" : " ended it");
    how[at] = '\0';
    writeLine(how);
}

void StartFailure::reportQtEnded()
{
    writeLine("Qt ended it");
}

#include "startfailure.moc"
