// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

// The command line, read once for the whole run.
struct CommandLine {
    // The program's file name, which its own lines begin with.
    QByteArray name;
    // Set when the run ends here: help or version printed, or an error
    // reported on one line.
    std::optional<int> exitStatus;
    // The platform Qt is asked for: its -platform, else QT_QPA_PLATFORM.
    QByteArray platform;
    // Qt's -display, empty for $DISPLAY.
    QByteArray display;
};

// The program's own options, read before any application object exists, so
// --help, --version and a mistyped option never open the display. Qt's own
// options (-platform, -display, -style, …) are let through, and the two that
// say where the window goes are kept.
CommandLine readCommandLine(int argc, char *argv[]);
