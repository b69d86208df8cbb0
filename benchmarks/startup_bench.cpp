// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and peak memory of a program against floor programs, measured from
// outside: each run is timed from fork to the child's "painted" line (its
// first paint) and to its "ready" line (everything built that it builds at
// start-up), and its max RSS comes from wait4.
//
//   startup_bench [--runs N] [--label TEXT] PROGRAM [NAME=]FLOOR...
//
// Prints Markdown table rows (figure | program | floor | ratio) on stdout,
// three for each floor.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Sample {
    double paintedMs = 0;
    double readyMs = 0;
    long maxRssKiB = 0;
};

[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(1);
}

Sample runOnce(const char *program)
{
    int out[2];
    if (pipe(out) != 0)
        die(std::string("pipe: ") + std::strerror(errno));
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        die(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, static_cast<char *>(nullptr));
        std::fprintf(stderr, "startup_bench: cannot run %s: %s\n", program, std::strerror(errno));
        _exit(127);
    }
    close(out[1]);

    std::string got;
    bool painted = false;
    bool ready = false;
    std::chrono::steady_clock::time_point paintedAt, readyAt;
    pollfd pfd{out[0], POLLIN, 0};
    while (!ready) {
        const int events = poll(&pfd, 1, 30000);
        if (events <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            die(std::string(program) + " did not paint its window within 30 s");
        }
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, std::size_t(n));
        const auto now = std::chrono::steady_clock::now();
        if (!painted && got.find("painted\n") != std::string::npos) {
            painted = true;
            paintedAt = now;
        }
        if (painted && got.find("ready\n") != std::string::npos) {
            ready = true;
            readyAt = now;
        }
    }
    close(out[0]);

    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        die(std::string("wait4: ") + std::strerror(errno));
    if (!ready)
        die(std::string(program) + " ended without painting its window and saying it is ready");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(std::string(program) + " did not exit cleanly after its first paint");
    using ms = std::chrono::duration<double, std::milli>;
    return {ms(paintedAt - start).count(), ms(readyAt - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 15;
    std::string label = "offscreen";
    std::vector<const char *> programs;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--label" && i + 1 < argc) {
            label = argv[++i];
        } else {
            // NAME=PATH names a floor in the table; a bare path is named by its file.
            const std::size_t eq = a.find('=');
            programs.push_back(eq == std::string::npos ? argv[i] : argv[i] + eq + 1);
            const std::string path = programs.back();
            names.push_back(eq == std::string::npos ? path.substr(path.rfind('/') + 1)
                                                    : a.substr(0, eq));
        }
    }
    if (programs.size() < 2)
        die("usage: startup_bench [--runs N] [--label TEXT] PROGRAM [NAME=]FLOOR...");

    // One unmeasured run of each warms the page cache and the font cache; then
    // they take turns so all see the same machine.
    const std::size_t n = programs.size();
    for (const char *p : programs)
        runOnce(p);
    std::vector<std::vector<double>> painted(n), ready(n);
    std::vector<long> rss(n, 0);
    for (int r = 0; r < runs; ++r) {
        for (std::size_t p = 0; p < n; ++p) {
            const Sample s = runOnce(programs[p]);
            painted[p].push_back(s.paintedMs);
            ready[p].push_back(s.readyMs);
            rss[p] = std::max(rss[p], s.maxRssKiB);
        }
    }
    const double programReady = median(ready[0]);
    const double programPainted = median(painted[0]);
    for (std::size_t f = 1; f < n; ++f) {
        const double floorMs = median(ready[f]);
        std::printf("| Start-up to ready (%s, median of %d), floor: %s | %.1f ms | %.1f ms | "
                    "%.2f |\n",
                    label.c_str(), runs, names[f].c_str(), programReady, floorMs,
                    programReady / floorMs);
    }
    for (std::size_t f = 1; f < n; ++f) {
        const double floorMs = median(painted[f]);
        std::printf("| Start-up to the first painted window (%s, median of %d), floor: %s | %.1f "
                    "ms | %.1f ms | %.2f |\n",
                    label.c_str(), runs, names[f].c_str(), programPainted, floorMs,
                    programPainted / floorMs);
    }
    for (std::size_t f = 1; f < n; ++f)
        std::printf("| Peak memory, max RSS (%s, largest of %d), floor: %s | %.1f MiB | %.1f MiB | "
                    "%.2f |\n",
                    label.c_str(), runs, names[f].c_str(), rss[0] / 1024.0, rss[f] / 1024.0,
                    double(rss[0]) / double(rss[f]));
    return 0;
}
