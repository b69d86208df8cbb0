// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace answer
{

// A decimal number as typed: its digits without the comma, and how many of
// them stand after it. The value is exactly digits / 10^decimals.
struct Decimal {
    std::string digits;
    std::size_t decimals = 0;
};

// reading - 0.1 and reading + 0.1 as the x86 80-bit extended type computes
// them (the reading and 0.1 each rounded to a 64-bit significand, the sum
// rounded again), each end then rounded to double. Worked out in integers,
// so that every machine gets the same ends, whatever its long double.
struct Band {
    double low = 0.0;
    double high = 0.0;
};

// The band, or nothing where the reading is too large for the extended type
// (it would not read as a number there).
std::optional<Band> extendedBand(const Decimal &reading);

} // namespace answer
