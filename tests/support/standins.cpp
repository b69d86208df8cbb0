// SPDX-License-Identifier: GPL-3.0-or-later
#include "standins.h"

// Keeps the first size noted so that it can be put back after lab modes, and steps a clock forward
// on each reading.
void FakeDisplay::noteFound() const
{
    if (!found)
        found = QSize(w, h);
}

std::uint16_t FakeDisplay::foundWidth() const
{
    noteFound();
    return std::uint16_t(found->width());
}

std::uint16_t FakeDisplay::foundHeight() const
{
    noteFound();
    return std::uint16_t(found->height());
}

void FakeDisplay::enterLabMode(std::uint16_t nw, std::uint16_t nh)
{
    noteFound();
    entered.emplace_back(nw, nh);
    // A size missing from modes, such as 800 by 600 in the default list, is recorded in entered
    // but changes nothing.
    for (const QSize &m : modes)
        if (m == QSize(nw, nh)) {
            w = nw;
            h = nh;
        }
}

void FakeDisplay::putBackTeachers()
{
    ++putBacks;
    if (found) {
        w = std::uint16_t(found->width());
        h = std::uint16_t(found->height());
    }
}

std::int64_t SteppingClock::ms() const
{
    // The callback runs before the step: on the first look it sees now at 0, and the caller gets
    // 1.
    if (onLook)
        onLook();
    return ++now;
}
