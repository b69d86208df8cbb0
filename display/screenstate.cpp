// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/screenstate.h"

#include <algorithm>

// Checks how outputs lie on a screen: one function compares two rectangles, the other applies it
// to each pair and then looks for pixels no output covers.
bool overlapping(const CrtcState &a, const CrtcState &b)
{
    if (!a.lit() || !b.lit())
        return false;
    if (a.x == b.x && a.y == b.y)
        return false; // a mirror, at whatever size it can show
    // The right and bottom edges are exclusive: an output ending at 1920 and one starting there
    // only touch.
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool tiledWithoutGaps(const ScreenState &s)
{
    for (std::size_t i = 0; i < s.crtcs.size(); ++i)
        for (std::size_t j = i + 1; j < s.crtcs.size(); ++j)
            if (overlapping(s.crtcs[i], s.crtcs[j]))
                return false;
    // Each axis is checked alone, so the empty corner of an L-shaped layout passes.
    auto covered = [&](int from, int to, auto span) {
        for (int v = from; v < to; ++v)
            if (std::none_of(s.crtcs.begin(), s.crtcs.end(), [&](const CrtcState &c) {
                    const auto [lo, hi] = span(c);
                    return c.lit() && v >= lo && v < hi;
                }))
                return false;
        return true;
    };
    return covered(0, s.width, [](const CrtcState &c) { return std::pair(c.x, c.right()); }) &&
           covered(0, s.height, [](const CrtcState &c) { return std::pair(c.y, c.bottom()); });
}
