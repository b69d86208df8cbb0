// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class TForm1;

// The program's style and fonts, the same wherever its window is made.
void applyLook();

// The whole run of the program: checks for a display, starts Qt, loads the
// pictures, opens the main window and runs the event loop until it closes.
// beforeShow lets a measuring harness watch the window; the program passes none.
int runVoltlab(int argc, char *argv[], const std::function<void(TForm1 &)> &beforeShow = {});
