// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/record.h"
#include "display/screenstate.h"

#include <map>
#include <optional>
#include <set>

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
// changed since, exactly the screen the copy found. It runs the steps below
// in turn.
ScreenState planRestore(const DisplayRecord &record, const ScreenState &now);

// Nothing has changed since the copy left the screen: the screen it found
// goes back whole.
bool untouchedSince(const DisplayRecord &record, const ScreenState &now);

// The screen part way back, and the CRTCs already as the copy found them.
struct RestoreStep {
    ScreenState screen;
    std::set<unsigned long> restored;
};
// Every CRTC the copy changed and that is still as it left it goes back.
// Where the teacher has set the primary since, those the copy only moved to
// keep up with it stay where they are.
RestoreStep putBackAsLeft(const DisplayRecord &record, const ScreenState &now);
// With the primary back, what was not put back and stands right of it or
// below it moves as the primary grows back where it would overlap what is
// back, or follows its edge where it shrinks; what stands clear stays.
void makeRoomForPrimary(const DisplayRecord &record, const ScreenState &now, RestoreStep &step);
// What still overlaps an output already placed goes right of them all, at
// the primary's top. The screen's size is left to the caller.
void moveOverlapsAside(const DisplayRecord &record, RestoreStep &step);
