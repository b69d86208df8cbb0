// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The bench state: plain integers alive for the whole run. Flags are 0 or 1,
// resistances whole ohms, positions whole pixels.
struct BenchState {
    std::int32_t task = 1;      // 1: meter across R1, 2: across R2, 3: across both
    std::int32_t switch_on = 0; // 0 open, 1 closed
    std::int32_t key1_1 = 0, key1_2 = 0, key1_3 = 0, key1_4 = 0;
    std::int32_t key2_1 = 0, key2_2 = 0, key2_3 = 0, key2_4 = 0;
    std::int32_t R1 = 10, R2 = 10;
    std::int32_t R_sum = 20;
    std::int32_t deflection = 20; // pixels, 20 px per volt; start-up recomputes it at once
    std::int32_t needle_base = 250;
    std::int32_t pass_count = 0;

    // Key n (1..4) of box g (1..2).
    std::int32_t &key(int box, int n);
    std::int32_t key(int box, int n) const;
};

namespace circuit
{

constexpr int kPixelsPerVolt = 20;
constexpr int kFullScale = 200;

// The four key states (0 or 1) of a box as the decimal digits of one number
// (plugs in keys 1 and 3 give 1010, a plug in key 4 alone gives 1).
std::int32_t keyPattern(std::int32_t k1, std::int32_t k2, std::int32_t k3, std::int32_t k4);

// The box table; false for a pattern it lacks (all four plugs in).
bool boxResistance(std::int32_t pattern, std::int32_t &ohms);

// Deflection for h ohms under the meter out of rSum, halves rounded to even.
std::int32_t deflectionFor(std::int32_t h, std::int32_t rSum);

// R1, R2, R_sum and deflection from the keys and the task.
void compute(BenchState &s);

} // namespace circuit
