// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tickclock.h"

#include <chrono>

// Both methods read the same steady clock; timeUntil subtracts in nanoseconds, so its wait keeps
// the fraction of a millisecond that ms() cuts off.
std::int64_t SteadyTickClock::ms() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::nanoseconds SteadyTickClock::timeUntil(std::int64_t tick) const
{
    using namespace std::chrono;
    const nanoseconds left = milliseconds(tick) - steady_clock::now().time_since_epoch();
    return left > nanoseconds::zero() ? left : nanoseconds::zero();
}
