// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/needlesweep.h"

namespace needle
{

// Steps the needle and tests its position after each wait, so a phase may overshoot before the
// exact placement that ends it: for a deflection of 133 the rise shows 132, then 136, then settles
// on 133.
void sweep(const BenchState &s, NeedleHost &host)
{
    if (s.switch_on == 1) {
        int offset = 0;
        do {
            host.setNeedleLeft(s.needle_base + offset);
            host.waitStep();
            offset += kStep;
        } while (host.needleLeft() - s.needle_base <= s.deflection);
        host.setNeedleLeft(s.needle_base + s.deflection);
    }
    if (s.switch_on == 0) {
        int offset = s.deflection;
        do {
            host.setNeedleLeft(s.needle_base + offset);
            host.waitStep();
            offset -= kStep;
        } while (host.needleLeft() - s.needle_base >= 0);
        host.setNeedleLeft(s.needle_base);
    }
}

} // namespace needle
