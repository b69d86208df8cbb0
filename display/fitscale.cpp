// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/fitscale.h"

#include <algorithm>
#include <cmath>

// Takes the tighter of the two axes and rounds down, so the window still fits.
double fittingScale(int logicalWidth, int logicalHeight, int availableWidth, int availableHeight,
                    double natural)
{
    if (logicalWidth * natural <= availableWidth && logicalHeight * natural <= availableHeight)
        return natural;
    const double most =
        std::min(double(availableWidth) / logicalWidth, double(availableHeight) / logicalHeight);
    // A ratio of 0.77 gives 15.4, floored to 15, so 0.75; under 0.25 the minimum wins, even if the
    // window then overflows.
    return std::max(0.25, std::floor(most * 20.0) / 20.0);
}
