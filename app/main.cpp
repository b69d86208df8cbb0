// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "process/termination.h"

#include <cerrno>
#include <fcntl.h>

int main(int argc, char *argv[])
{
    // Started with standard streams closed, the X connections and the
    // guardian's socket would get their numbers, and Qt's first warning would
    // go into one of them: each closed one gets /dev/null before anything
    // opens a file.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd)
            return 1;
    const int rc = runVoltlab(argc, argv);
    if (const int sig = TerminationSignals::caught())
        TerminationSignals::endBySignal(sig);
    return rc;
}
