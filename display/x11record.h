// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/record.h"

#include <optional>
#include <string>

struct _XDisplay;

// The record lives as a property of the root window, so that it outlasts any
// process and goes with the X server. Changes to it are made inside the
// caller's grab where one is held.
void x11WriteRecord(_XDisplay *dpy, const DisplayRecord &record);
// The record's text, raw, and nullopt where there is none.
std::optional<std::string> x11ReadRecordText(_XDisplay *dpy);
void x11DeleteRecord(_XDisplay *dpy);

// Puts back what copy `pid` recorded (0: whichever copy, for a start that
// finds the copy gone), as one step under one grab: the record is read, its
// pid compared, what is still as that copy left it put back, and the record
// deleted. `own` stands in for a record someone else removed. True when a
// record was put back; `error` says what the server refused.
bool x11PutBackRecorded(_XDisplay *dpy, long pid, const DisplayRecord *own = nullptr,
                        std::string *error = nullptr);
// The same on a connection of its own, for the guardian.
bool x11PutBackRecorded(const char *displayName, long pid);
