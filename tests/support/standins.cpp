// SPDX-License-Identifier: GPL-3.0-or-later
#include "standins.h"

// Requests reach the test before they take effect; a size missing from modes is recorded but
// leaves w and h alone.
void FakeDisplay::set_resolution(std::uint16_t nw, std::uint16_t nh)
{
    calls.emplace_back(nw, nh);
    for (const QSize &m : modes)
        if (m == QSize(nw, nh)) {
            w = nw;
            h = nh;
        }
}

std::int64_t SteppingClock::ms() const
{
    if (onLook)
        onLook();
    return ++now;
}
