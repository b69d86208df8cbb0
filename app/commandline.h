// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// The program's own options, read before any application object exists, so
// --help, --version and a mistyped option never open the display.
// Returns the exit status when the run ends here (help or version printed,
// or an error reported on one line); nothing when the program goes on.
// Qt's own options (-platform, -display, -style, …) are let through.
std::optional<int> handleCommandLine(int argc, char *argv[]);
