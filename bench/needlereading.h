// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What the needle says to a screen reader when it comes to rest: where it stands
// on the scale in divisions, as a sighted student reads it, not the voltage.
namespace needle
{
constexpr int kPixelsPerDivision = 5; // 40 divisions over the 200 px scale

// Divisions from zero to the nearest half, counted in halves: 35 is 17,5.
int halfDivisions(int offsetPx);
// "стрелка: 17,5 деления от нуля" (UTF-8) for an offset of 87 or 88 px.
std::string restingText(int offsetPx);
} // namespace needle
