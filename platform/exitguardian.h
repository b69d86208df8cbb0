// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One process cannot outlive its own SIGKILL, so a second one does: forked at
// start, it holds the teacher's mode while it is changed and puts it back when
// the program goes away without saying it has done so itself.
namespace ExitGuardian
{
// Forks the guardian. Must run before any thread exists, so before Qt starts.
void start();
// The mode of that display is changed, and recorded on its root window.
void hold(const std::string &displayName);
// The mode is back: nothing left to guard.
void release();
} // namespace ExitGuardian

// Puts back the mode that the copy `pid` recorded on the display, if its record
// is still there, and removes the record. For the guardian and for a start
// that finds a copy gone (pid 0: whichever copy wrote it).
bool restoreRecordedMode(const char *displayName, long pid);
