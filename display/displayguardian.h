// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/record.h"
#include "process/exitguardian.h"

#include <string>

// The guardian's work on the display: what it holds is the record of a
// change, and it puts that back on a connection of its own.
namespace DisplayGuardian
{
// Forks the guardian for the display. Before any thread exists.
void start();
// The mode of that display is changed as `record` says. The guardian keeps
// its own copy: the one on the root window is anyone's to rewrite.
// `claimed`: the program holds its selection there.
void hold(const std::string &displayName, bool claimed, const DisplayRecord &record);
} // namespace DisplayGuardian
