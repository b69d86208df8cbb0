// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/exitguardian.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
int g_socket = -1;
volatile sig_atomic_t g_held = 0;

void sendText(const char *text, std::size_t size)
{
    if (g_socket < 0)
        return;
    // A socket rather than a pipe: a guardian killed first must not make the
    // program's own last word raise SIGPIPE.
    [[maybe_unused]] ssize_t n = ::send(g_socket, text, size, MSG_NOSIGNAL);
}

void sendLine(const std::string &line)
{
    sendText(line.data(), line.size());
}

[[noreturn]] void guard(int fd, ExitGuardian::PutBack putBack)
{
    ::prctl(PR_SET_NAME, "voltlab-guard", 0, 0, 0);
    // Out of the program's process group: a launcher that kills the group
    // (timeout, a desktop's "kill -- -PGID") must leave it to put the mode back.
    ::setsid();
    // Signals meant for the program (a terminal's ^C goes to the whole group)
    // leave the guardian to its watch: the program handles them and says so.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM})
        ::signal(s, SIG_IGN);
    // Standard error stays: what the guardian finds when it puts the mode
    // back is said where the program says it.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
    }
    ::close_range(4, ~0U, 0);
    std::string buffer, held;
    bool holding = false;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buffer.append(chunk, std::size_t(n));
        for (auto eol = buffer.find('\n'); eol != std::string::npos; eol = buffer.find('\n')) {
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            if (line.compare(0, 5, "hold ") == 0) {
                // hold TEXT, the text's lines joined by tabs
                held = line.substr(5);
                std::replace(held.begin(), held.end(), '\t', '\n');
                holding = true;
            } else if (line == "done") {
                holding = false;
            } else if (line == "restore") {
                if (holding)
                    putBack(held);
                holding = false;
                [[maybe_unused]] ssize_t w = ::send(fd, "restored\n", 9, MSG_NOSIGNAL);
            }
        }
    }
    if (holding)
        putBack(held);
    ::_exit(0);
}
} // namespace

void ExitGuardian::start(PutBack putBack)
{
    if (g_socket >= 0 || !putBack)
        return;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(sv[0]);
        ::close(sv[1]);
        return;
    }
    if (child == 0) {
        ::close(sv[0]);
        // Fd 3, the one the guardian keeps.
        if (sv[1] != 3) {
            ::dup2(sv[1], 3);
            ::close(sv[1]);
        }
        guard(3, putBack);
    }
    ::close(sv[1]);
    g_socket = sv[0];
}

void ExitGuardian::hold(const std::string &held)
{
    std::string text = held;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::replace(text.begin(), text.end(), '\n', '\t');
    sendLine("hold " + text + "\n");
    g_held = 1;
}

void ExitGuardian::release()
{
    g_held = 0;
    sendLine("done\n");
}

bool ExitGuardian::restoreNow(int timeoutMs)
{
    if (!g_held)
        return true;
    if (g_socket < 0)
        return false;
    sendText("restore\n", 8);
    // Only the guardian writes to this socket, and only this answer.
    char answer[16];
    std::size_t got = 0;
    pollfd p{g_socket, POLLIN, 0};
    while (got < 9 && ::poll(&p, 1, timeoutMs) > 0) {
        const ssize_t n = ::read(g_socket, answer + got, sizeof answer - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    const bool back = got >= 9;
    if (back)
        g_held = 0;
    return back;
}
