// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/circuitmodel.h"

// The reference points at the member itself, so a caller can set a key through it. Indices go
// unchecked into the table: box must be 1 or 2, n 1 to 4.
std::int32_t &BenchState::key(int box, int n)
{
    std::int32_t *keys[2][4] = {{&key1_1, &key1_2, &key1_3, &key1_4},
                                {&key2_1, &key2_2, &key2_3, &key2_4}};
    return *keys[box - 1][n - 1];
}

std::int32_t BenchState::key(int box, int n) const
{
    return const_cast<BenchState *>(this)->key(box, n);
}

namespace circuit
{

std::int32_t keyPattern(std::int32_t k1, std::int32_t k2, std::int32_t k3, std::int32_t k4)
{
    return k1 * 1000 + k2 * 100 + k3 * 10 + k4;
}

bool boxResistance(std::int32_t pattern, std::int32_t &ohms)
{
    struct Row {
        std::int32_t pattern, ohms;
    };
    static constexpr Row table[] = {
        {0, 10},   {1, 5},    {10, 8},   {100, 8},  {11, 3},   {101, 3},  {110, 6},  {111, 1},
        {1000, 9}, {1001, 4}, {1010, 7}, {1100, 7}, {1011, 2}, {1101, 2}, {1110, 5},
    };
    for (const Row &r : table) {
        if (r.pattern == pattern) {
            ohms = r.ohms;
            return true;
        }
    }
    // `ohms` is untouched here, so with all four plugs in (1111) compute() keeps the box's last
    // resistance.
    return false;
}

std::int32_t deflectionFor(std::int32_t h, std::int32_t rSum)
{
    // h / rSum * 200 rounded in integers, so that no machine's floating point
    // can tip a half: the quotient and what is left over, a half to even.
    const std::int32_t scaled = h * kFullScale;
    std::int32_t q = scaled / rSum;
    // Doubling the remainder compares it with a half without fractions. For 7 of 16 ohms, 1400 /
    // 16 is 87 rest 8, an exact half on an odd quotient, giving 88; for 9 of 16, 112 rest 8 stays
    // 112.
    const std::int32_t twiceRest = 2 * (scaled % rSum);
    if (twiceRest > rSum || (twiceRest == rSum && q % 2 != 0))
        ++q;
    return q;
}

void compute(BenchState &s)
{
    boxResistance(keyPattern(s.key1_1, s.key1_2, s.key1_3, s.key1_4), s.R1);
    boxResistance(keyPattern(s.key2_1, s.key2_2, s.key2_3, s.key2_4), s.R2);
    s.R_sum = s.R1 + s.R2;
    // In task 3 this equals R_sum, so the deflection is kFullScale whatever the keys.
    const std::int32_t h = s.task == 1 ? s.R1 : s.task == 2 ? s.R2 : s.R_sum;
    s.deflection = deflectionFor(h, s.R_sum);
}

} // namespace circuit
