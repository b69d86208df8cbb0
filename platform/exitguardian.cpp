// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/exitguardian.h"

#include "platform/x11instance.h"
#include "platform/x11layout.h"

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Keeps a forked child that puts the display's mode back if the program dies while it is changed.
// start() links the two by a socket pair; hold() and release() send "hold" and "done" lines, and
// guard() remembers the latest state. When the program's end closes, however it ended, the child
// acts on that state through restoreRecordedMode(), which finds the layout on the X server. Until
// start() has succeeded, g_socket is -1 and both calls do nothing.
int g_socket = -1;

void sendLine(const std::string &line)
{
    if (g_socket < 0)
        return;
    // A socket rather than a pipe: a guardian killed first must not make the
    // program's own last word raise SIGPIPE.
    [[maybe_unused]] ssize_t n = ::send(g_socket, line.data(), line.size(), MSG_NOSIGNAL);
}

[[noreturn]] void guard(int fd, pid_t parent)
{
    ::prctl(PR_SET_NAME, "voltlab-guard", 0, 0, 0);
    // Signals meant for the program (a terminal's ^C goes to the whole group)
    // leave the guardian to its watch: the program handles them and says so.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM})
        ::signal(s, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::close_range(4, ~0U, 0);
    std::string buffer, display;
    bool held = false;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A stream keeps no message borders: a read may bring half a line or several, so only
        // whole lines are taken out.
        buffer.append(chunk, std::size_t(n));
        for (auto eol = buffer.find('\n'); eol != std::string::npos; eol = buffer.find('\n')) {
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            if (line.compare(0, 5, "hold ") == 0) {
                display = line.substr(5);
                held = true;
            } else if (line == "done") {
                held = false;
            }
        }
    }
    if (held)
        restoreRecordedMode(display.c_str(), long(parent));
    ::_exit(0);
}
} // namespace

void ExitGuardian::start()
{
    if (g_socket >= 0)
        return;
    int sv[2];
    // Close-on-exec: a program started from here that inherited this end would hide the exit from
    // the guardian.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return;
    // Taken before the fork: once the program is dead, getppid() in the child would name another
    // process.
    const pid_t parent = ::getpid();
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
        // Does not return, so the child cannot run on into the program's own start.
        guard(3, parent);
    }
    ::close(sv[1]);
    g_socket = sv[0];
}

void ExitGuardian::hold(const std::string &displayName)
{
    sendLine("hold " + displayName + "\n");
}

void ExitGuardian::release()
{
    sendLine("done\n");
}

bool restoreRecordedMode(const char *displayName, long pid)
{
    Display *dpy = XOpenDisplay(displayName);
    if (!dpy)
        return false;
    bool restored = false;
    const auto record = x11ReadRecord(dpy);
    if (record && (pid == 0 || record->pid == pid)) {
        if (const auto layout = X11Layout::parse(record->layout)) {
            x11RestoreLayout(dpy, *layout);
            restored = true;
        }
        // Also when the layout could not be parsed, so that a broken record is not met again.
        x11DeleteRecord(dpy);
    }
    XCloseDisplay(dpy);
    return restored;
}
