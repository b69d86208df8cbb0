// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the needle stands on the scale when it comes to rest, in divisions, as
// a sighted student reads it, not the voltage; the bench words it.
namespace needle
{
constexpr int kPixelsPerDivision = 5; // 40 divisions over the 200 px scale

// Divisions from zero to the nearest half, counted in halves: 35 is 17,5.
int halfDivisions(int offsetPx);
} // namespace needle
