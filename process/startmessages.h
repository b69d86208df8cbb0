// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one capture of Qt's messages while the program starts.
//
// Qt ends a start it cannot make (no platform it can open) with qFatal, which
// aborts with a core dump. While held, that becomes one line on standard
// error and status 1, and what Qt says meanwhile is kept back, to be passed on
// as usual once Qt has started. Until the start is over the first warning Qt
// gives is kept as well: it is the reason a start that fails later gives.
namespace StartMessages
{
// From here Qt's messages are held; `name` begins the program's line.
void hold(const char *name);
// Qt has started: what was held is passed on, in order, and so is all that
// follows.
void passOn();
// The start is over: Qt's messages go where they went before hold.
void finish();
// Qt's first warning of the start ("category: text"), empty for none.
// Async-signal-safe once the start is under way.
const char *firstWarning();
} // namespace StartMessages
