// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start; only differences are meaningful.
class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual std::int64_t ms() const = 0;
};

class SteadyTickClock : public TickClock
{
public:
    std::int64_t ms() const override;
};
