// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/needlereading.h"

#include <cstdlib>

namespace needle
{

int halfDivisions(int offsetPx)
{
    // Whole pixels never fall half-way between two halves, so no tie to break.
    const int twice = 2 * offsetPx;
    const int q = twice / kPixelsPerDivision;
    const int r = twice % kPixelsPerDivision;
    if (2 * std::abs(r) > kPixelsPerDivision)
        return q + (r > 0 ? 1 : -1);
    return q;
}

} // namespace needle
