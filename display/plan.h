// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/record.h"
#include "display/screenstate.h"

#include <map>
#include <optional>

// The screen once its primary output shows a width x height mode. `modes`
// gives, for each CRTC that has one, the mode that shows that size at its
// rotation and refresh. The primary changes; a mirror of it follows where it
// has the mode; what stands right of or below the primary moves up to it.
// nullopt when nothing would change.
std::optional<ScreenState> planChange(const ScreenState &now, unsigned long primary, int width,
                                      int height,
                                      const std::map<unsigned long, unsigned long> &modes);

// The screen once a record is put back on it as it is `now`: every CRTC the
// copy changed and that is still as it left it goes back; the teacher's own
// later changes stay; outputs lit since move out of the way of those that
// grow back, so that none overlaps and no strip goes unseen. Where nothing
// changed since, exactly the screen the copy found.
ScreenState planRestore(const DisplayRecord &record, const ScreenState &now);
