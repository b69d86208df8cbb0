// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/needlereading.h"

#include <cstdlib>

namespace needle
{

int halfDivisions(int offsetPx)
{
    // Whole pixels never fall half-way between two halves, so no tie to break.
    const int twice = 2 * offsetPx;
    const int q = twice / kPixelsPerDivision;
    const int r = twice % kPixelsPerDivision;
    if (2 * std::abs(r) > kPixelsPerDivision)
        return q + (r > 0 ? 1 : -1);
    return q;
}

namespace
{
// A fraction takes the genitive singular (0,5 деления, 17,5 деления); a whole
// number the usual three forms (1 деление, 2 деления, 5 делений, 11 делений).
const char *divisionWord(int halves)
{
    if (halves % 2 != 0)
        return "деления";
    const int n = std::abs(halves / 2);
    if (n % 10 == 1 && n % 100 != 11)
        return "деление";
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
        return "деления";
    return "делений";
}
} // namespace

std::string restingText(int offsetPx)
{
    const int halves = halfDivisions(offsetPx);
    std::string number = halves < 0 ? "-" : "";
    number += std::to_string(std::abs(halves) / 2);
    if (halves % 2 != 0)
        number += ",5";
    return "стрелка: " + number + " " + divisionWord(halves) + " от нуля";
}

} // namespace needle
