// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/record.h"

#include <optional>
#include <string>

struct _XDisplay;

// The record lives as a property of the root window, so that it outlasts any
// process and goes with the X server. Changes to it are made inside the
// caller's grab where one is held. Any client may write a root property, so
// the copy that wrote it and its guardian go by their own copy of it, and a
// start checks one it finds before it uses it.
void x11WriteRecord(_XDisplay *dpy, const DisplayRecord &record);
// The record's text, raw, and nullopt where there is none.
std::optional<std::string> x11ReadRecordText(_XDisplay *dpy);
void x11DeleteRecord(_XDisplay *dpy);

// Why the record cannot be put back on this server as it is: a mode its
// output lacks, a screen outside the server's limits or smaller than its
// outputs; nullopt when it can.
std::optional<std::string> x11RecordFault(_XDisplay *dpy, const DisplayRecord &record);

// Puts back `own`, what this copy changed, as one step under one grab:
// what is still as the copy left it goes back, and the server's record goes.
// The server's record is not trusted for it; a record changed or removed
// meanwhile is said on standard error. Nothing is done where a newer copy
// runs: with `claimed` (the copy held the program's selection), another
// copy holds it now; else the server's record is another copy's. True when
// it was put back; `error` says what the server refused.
bool x11PutBackOwn(_XDisplay *dpy, const DisplayRecord &own, bool claimed,
                   std::string *error = nullptr);
// The same on a connection of its own, for the guardian.
bool x11PutBackOwn(const char *displayName, const DisplayRecord &own, bool claimed);
// For a start that holds the selection: a record found is what a copy that
// has gone left changed. It is checked, put back and removed; one that
// fails the check is removed and said on standard error, as is a put-back
// the server refuses.
void x11PutBackLeft(_XDisplay *dpy);
