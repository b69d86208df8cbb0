// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/eventwait.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

// Sleeps in the event loop until an event or a timerfd expiry wakes it. waitFor() arms the timer
// and lets Qt block; the notifier passes an expiry to expired(), which drains and counts it.
// Without a timerfd, waitFor() handles pending events and does not sleep.
EventLoopWait::EventLoopWait(QObject *parent)
    : QObject(parent), m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EventLoopWait::expired);
}

EventLoopWait::~EventLoopWait()
{
    // Before the close: as a child object it would otherwise outlive the descriptor it watches.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void EventLoopWait::expired()
{
    // Reading clears the expiry; left unread, it would keep the notifier firing.
    std::uint64_t count = 0;
    if (::read(m_fd, &count, sizeof count) == ssize_t(sizeof count))
        ++m_timeouts;
}

void EventLoopWait::waitFor(std::chrono::nanoseconds timeout)
{
    using namespace std::chrono;
    if (timeout <= nanoseconds::zero() || m_fd < 0) {
        QCoreApplication::processEvents();
        return;
    }
    // Arming anew also clears an expiry left over from a wait that something
    // else ended first.
    const auto s = duration_cast<seconds>(timeout);
    itimerspec when{};
    when.it_value.tv_sec = time_t(s.count());
    // A timeout of 1.5 s gives tv_sec 1 and tv_nsec 500000000.
    when.it_value.tv_nsec = long((timeout - s).count());
    if (::timerfd_settime(m_fd, 0, &when, nullptr) != 0) {
        QCoreApplication::processEvents();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
