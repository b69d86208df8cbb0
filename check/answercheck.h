// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/extendedband.h"

#include <optional>
#include <string>
#include <string_view>

namespace answer
{

// A text is a number when it has at least one digit, at most one comma (the
// decimal separator) and nothing else: ",5" is 0.5 and "5," is 5. It is kept
// exactly as typed; one too large for the x86 extended type is not a number.
std::optional<Decimal> parseDecimal(std::string_view text);

// deflection / 20 volts, formatted with two decimals and at most three
// significant digits, and read back.
double expectedVolts(int deflection);

// The three answers are right, tested in this order: the division is exactly
// "0,25"; expected lies within reading -/+ 0.1 (extendedBand); the range is
// exactly "10".
bool isCorrect(std::string_view division, const Decimal &reading, std::string_view range,
               double expected);

} // namespace answer
