// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/record.h"

#include <string>

// One process cannot outlive its own SIGKILL, so a second one does: forked at
// start, it holds the teacher's mode while it is changed and puts it back when
// the program goes away without saying it has done so itself, or at once when
// the program asks, from a signal handler, because it cannot do it itself.
namespace ExitGuardian
{
// Forks the guardian. Must run before any thread exists, so before Qt starts.
void start();
// The mode of that display is changed as `record` says. The guardian keeps
// its own copy: the one on the root window is anyone's to rewrite.
// `claimed`: the program holds its selection there.
void hold(const std::string &displayName, bool claimed, const DisplayRecord &record);
// The mode is back: nothing left to guard.
void release();
// Has the guardian put the mode back now and waits until it has, or for at
// most `timeoutMs`. Async-signal-safe; true when the mode is back or was
// never changed.
bool restoreNow(int timeoutMs);
} // namespace ExitGuardian
