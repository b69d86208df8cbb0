// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;

// Lets the event loop handle what comes in, sleeping until something does or
// a time has passed. Qt's own timers are whole milliseconds; a wait for a
// millisecond clock's next tick must not oversleep it, so this one is armed to
// the microsecond (a timerfd the event loop watches).
class EventLoopWait : public QObject
{
    Q_OBJECT
public:
    explicit EventLoopWait(QObject *parent = nullptr);
    ~EventLoopWait() override;

    // Handles the events that are waiting; when there are none, sleeps until
    // one arrives or `timeout` has passed. A zero timeout never sleeps.
    void waitFor(std::chrono::nanoseconds timeout);
    // How many times a wait has slept and been woken by its own timeout.
    int timeoutsSeen() const { return m_timeouts; }

private:
    void expired();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    int m_timeouts = 0;
};
