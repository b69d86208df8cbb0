// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one sweep costs the process that draws it: CPU time of all its threads
// (Qt's X event reader included), wall time, and what it wrote to the X
// server. The program and its floor print the same line, so the two can be
// compared row by row:
//   sweep <CPU ms> <wall ms> <bytes written a step> <writes a step> <wake-ups a step>
// (medians; a wake-up is a context switch of any of its threads).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace sweepcost
{

inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Bytes and write calls the process has made so far (its X socket's share
// of them is all there is during a sweep).
struct Written {
    double bytes = 0;
    double calls = 0;
};

inline double switches()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_nvcsw + u.ru_nivcsw);
}

inline Written written()
{
    Written w;
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value) {
        if (key == "wchar:")
            w.bytes = value;
        else if (key == "syscw:")
            w.calls = value;
    }
    return w;
}

struct Sample {
    double cpu, wall, bytes, calls, wakeups;
};

class Meter
{
public:
    void start()
    {
        m_w = written();
        m_switches = switches();
        m_wall = wallMs();
        m_cpu = cpuMs();
    }
    void stop(int steps)
    {
        const double cpu = cpuMs() - m_cpu;
        const double wall = wallMs() - m_wall;
        const Written w = written();
        m_samples.push_back({cpu, wall, (w.bytes - m_w.bytes) / steps,
                             (w.calls - m_w.calls) / steps, (switches() - m_switches) / steps});
    }
    void print() const
    {
        auto median = [this](double Sample::*field) {
            std::vector<double> v;
            for (const Sample &s : m_samples)
                v.push_back(s.*field);
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        std::printf("sweep %.3f %.3f %.0f %.2f %.2f\n", median(&Sample::cpu), median(&Sample::wall),
                    median(&Sample::bytes), median(&Sample::calls), median(&Sample::wakeups));
        std::fflush(stdout);
    }

private:
    Written m_w;
    double m_switches = 0, m_wall = 0, m_cpu = 0;
    std::vector<Sample> m_samples;
};

} // namespace sweepcost
