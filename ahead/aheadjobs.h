// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include <pthread.h>

// Work started ahead, while the program starts, on one thread of its own (with
// a small stack: a tight address-space limit leaves Qt's own threads their
// room). Waiting for a job waits only while it runs: a job the thread has not
// reached is run by the one who waits, at once, so nobody waits behind work
// they do not need; where no thread can be had, every job runs so.
class AheadJobs
{
public:
    using Job = std::function<void()>;
    using Ticket = std::uint64_t;

    AheadJobs() = default;
    // Jobs not started are dropped; the one running is finished first.
    ~AheadJobs();
    AheadJobs(const AheadJobs &) = delete;
    AheadJobs &operator=(const AheadJobs &) = delete;

    // Queued after those posted before.
    Ticket post(Job job);
    // Returns once the job has run, here or on the thread.
    void wait(Ticket ticket);

private:
    struct Entry {
        Ticket ticket;
        Job job;
    };
    static void *run(void *self);
    void startThread(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Entry> m_queue;
    Ticket m_next = 1;
    Ticket m_running = 0;
    bool m_threadBusy = false;
    bool m_threadJoinable = false;
    pthread_t m_thread{};
};
