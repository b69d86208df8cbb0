// SPDX-License-Identifier: GPL-3.0-or-later
#include "ahead/aheadjobs.h"

#include <algorithm>

namespace
{
// Decoding and fontconfig's reading need a few tens of KiB.
constexpr std::size_t kStackBytes = 512 * 1024;
} // namespace

AheadJobs::~AheadJobs()
{
    // The queue is emptied under the lock, so run() finds nothing after its current job and leaves
    // its loop. The join comes after unlocking, since run() needs the mutex to finish.
    std::unique_lock lock(m_mutex);
    m_queue.clear();
    const bool joinable = m_threadJoinable;
    m_threadJoinable = false;
    lock.unlock();
    if (joinable)
        pthread_join(m_thread, nullptr);
}

AheadJobs::Ticket AheadJobs::post(Job job)
{
    std::unique_lock lock(m_mutex);
    // Tickets start at 1, which leaves 0 in m_running to mean that no job is running.
    const Ticket ticket = m_next++;
    m_queue.push_back({ticket, std::move(job)});
    if (!m_threadBusy)
        startThread(lock);
    return ticket;
}

void AheadJobs::startThread(std::unique_lock<std::mutex> &lock)
{
    // A thread that ran out of work takes no lock again: it is joined first.
    if (m_threadJoinable) {
        m_threadJoinable = false;
        lock.unlock();
        pthread_join(m_thread, nullptr);
        lock.lock();
    }
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return;
    pthread_attr_setstacksize(&attr, kStackBytes);
    // Where no thread can be made the job stays queued, and wait() runs it.
    if (pthread_create(&m_thread, &attr, &AheadJobs::run, this) == 0) {
        m_threadBusy = true;
        m_threadJoinable = true;
    }
    pthread_attr_destroy(&attr);
}

void *AheadJobs::run(void *self)
{
    auto *jobs = static_cast<AheadJobs *>(self);
    std::unique_lock lock(jobs->m_mutex);
    while (!jobs->m_queue.empty()) {
        Entry entry = std::move(jobs->m_queue.front());
        jobs->m_queue.pop_front();
        // Set under the same lock as the pop, so wait() finds a job not yet finished either queued
        // or running.
        jobs->m_running = entry.ticket;
        lock.unlock();
        entry.job();
        lock.lock();
        jobs->m_running = 0;
        jobs->m_done.notify_all();
    }
    // Cleared under the lock that saw the queue empty: a later post() starts a new thread.
    jobs->m_threadBusy = false;
    return nullptr;
}

void AheadJobs::wait(Ticket ticket)
{
    std::unique_lock lock(m_mutex);
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                     [&](const Entry &e) { return e.ticket == ticket; });
    if (queued != m_queue.end()) {
        // Taken off the queue before unlocking, so the thread cannot run it too.
        Job job = std::move(queued->job);
        m_queue.erase(queued);
        lock.unlock();
        job();
        return;
    }
    m_done.wait(lock, [&] { return m_running != ticket; });
}
