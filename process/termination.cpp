// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/termination.h"

#include "process/exitguardian.h"
#include "process/startfailure.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace
{
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM};
// How long the event loop has to act on a signal before the program ends
// without it.
constexpr unsigned kGraceSeconds = 3;
constexpr int kGuardianMs = 3000;

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_first = 0;
struct sigaction g_saved[std::size(kSignals)];
bool g_taken[std::size(kSignals)] = {};
// SIGALRM ignored at start still serves as the deadline, and only as that.
volatile sig_atomic_t g_alarmIgnored = 0;

void onSignal(int sig)
{
    const int saved = errno;
    if (sig == SIGALRM && g_alarmIgnored && g_first == 0)
        return;
    if (g_first == 0) {
        g_first = sig;
        const unsigned char b = static_cast<unsigned char>(sig);
        [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
        ::alarm(kGraceSeconds);
        errno = saved;
        return;
    }
    // The deadline, or a second signal: the main thread has not put the mode
    // back, so the guardian does. A start that got no further says so first.
    StartFailure::report(g_first);
    ExitGuardian::restoreNow(kGuardianMs);
    TerminationSignals::endBySignal(g_first);
}
} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    g_first = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction old = {};
        ::sigaction(kSignals[i], nullptr, &old);
        // Ignored by whoever started the program (nohup, say): theirs to keep.
        const bool ignored = old.sa_handler == SIG_IGN;
        if (kSignals[i] == SIGALRM)
            g_alarmIgnored = ignored;
        else if (ignored)
            continue;
        if (::sigaction(kSignals[i], &sa, &g_saved[i]) == 0)
            g_taken[i] = true;
    }
    if (QCoreApplication::instance())
        listen();
}

void TerminationSignals::listen()
{
    if (m_notifier || g_pipe[0] < 0)
        return;
    // The pipe stays readable: a signal that came before this still arrives.
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    // Its handler goes now: no deadline may find SIGALRM's own default.
    ::alarm(0);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (g_taken[i]) {
            ::sigaction(kSignals[i], &g_saved[i], nullptr);
            g_taken[i] = false;
        }
}

int TerminationSignals::caught()
{
    return g_first;
}

void TerminationSignals::endBySignal(int signalNumber)
{
    ::alarm(0);
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signalNumber, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

void TerminationSignals::readPipe()
{
    unsigned char b = 0;
    while (::read(g_pipe[0], &b, 1) == 1)
        emit received(int(b));
}
