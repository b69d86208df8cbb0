// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One process cannot outlive its own SIGKILL, so a second one does: forked at
// start, it holds what must be put back while it is changed (the teacher's
// display mode) and puts it back when the program goes away without saying it
// has done so itself, or at once when the program asks, from a signal
// handler, because it cannot do it itself. What is held is text to it; how it
// is put back is given when it is started.
namespace ExitGuardian
{
// Runs in the guardian with the text last held.
using PutBack = void (*)(const std::string &held);
// Forks the guardian. Must run before any thread exists, so before Qt starts.
void start(PutBack putBack);
// From now on `held` is what goes back. The guardian keeps its own copy.
void hold(const std::string &held);
// It is back: nothing left to guard.
void release();
// Has the guardian put it back now and waits until it has, or for at
// most `timeoutMs`. Async-signal-safe; true when it is back or nothing was
// held.
bool restoreNow(int timeoutMs);
} // namespace ExitGuardian
