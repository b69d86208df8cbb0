// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

// Milliseconds since an arbitrary start; only differences are meaningful.
class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual std::int64_t ms() const = 0;
    // How long until ms() reads `tick`, zero once it has; a clock that moves
    // only when it is looked at says zero, and a waiter just looks again.
    virtual std::chrono::nanoseconds timeUntil(std::int64_t tick) const = 0;
};

class SteadyTickClock : public TickClock
{
public:
    std::int64_t ms() const override;
    std::chrono::nanoseconds timeUntil(std::int64_t tick) const override;
};
