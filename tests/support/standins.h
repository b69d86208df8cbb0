// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recording stand-ins for the services the main window is given: the display
// mode, the calculator and the clock.

#include "display/displaymode.h"
#include "platform/calculator.h"
#include "platform/tickclock.h"

#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A display with a fixed list of modes; records every change asked of it.
struct FakeDisplay : DisplayMode {
    std::uint16_t w = 1280, h = 1024; // as it is now
    std::vector<QSize> modes{{1280, 1024}, {1024, 768}};
    std::vector<QSize> entered; // each lab mode asked for
    int putBacks = 0;
    std::uint16_t foundWidth() const override;
    std::uint16_t foundHeight() const override;
    void enterLabMode(std::uint16_t nw, std::uint16_t nh) override;
    void putBackTeachers() override;
    QRect outputGeometry() const override { return QRect(0, 0, w, h); }

private:
    // As the real one: the size before the first change, or when first asked.
    void noteFound() const;
    mutable std::optional<QSize> found;
};

struct FakeCalculator : CalculatorLauncher {
    int starts = 0;
    bool installed = true;
    bool start() override
    {
        ++starts;
        return installed;
    }
};

// Advances one millisecond per look, so a step's wait looks three times; each
// look can report to the test.
struct SteppingClock : TickClock {
    mutable std::int64_t now = 0;
    std::function<void()> onLook;
    std::int64_t ms() const override;
    // It moves only when looked at: a wait never sleeps on it.
    std::chrono::nanoseconds timeUntil(std::int64_t) const override { return {}; }
};
