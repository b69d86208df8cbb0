// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/circuitmodel.h"

// What the sweep moves and how it waits; the main window provides the real one.
class NeedleHost
{
public:
    virtual ~NeedleHost() = default;
    virtual int needleLeft() const = 0;
    virtual void setNeedleLeft(int left) = 0;
    // One step's wait; handlers may run inside it and change the state.
    virtual void waitStep() = 0;
};

namespace needle
{
constexpr int kStep = 4;
constexpr int kStepMs = 2;

// Rise to the deflection when the switch is closed, then fall to zero when it is
// open. Each phase reads switch_on as it begins; every pass re-reads the
// deflection, the base and where the needle stands, since a nested handler may
// have changed them.
void sweep(const BenchState &s, NeedleHost &host);
} // namespace needle
