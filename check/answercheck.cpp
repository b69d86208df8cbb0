// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/answercheck.h"

#include <charconv>

namespace answer
{

std::optional<Decimal> parseDecimal(std::string_view text)
{
    Decimal number;
    bool digits = false, comma = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            digits = true;
            // Leading zeros say nothing; zero itself is no digits at all.
            if (ch != '0' || !number.digits.empty())
                number.digits.push_back(ch);
            if (comma)
                ++number.decimals;
        } else if (ch == ',' && !comma) {
            comma = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    if (number.digits.empty())
        number.decimals = 0;
    // Too large for the extended type is no number; that needs 4933 digits.
    if (number.digits.size() >= number.decimals + 4933 && !extendedBand(number))
        return std::nullopt;
    return number;
}

double expectedVolts(int deflection)
{
    const double volts = deflection / 20.0;
    char buf[64];
    // Three significant digits first, then two decimals, as the reading is shown.
    auto res = std::to_chars(buf, buf + sizeof buf, volts, std::chars_format::scientific, 2);
    double rounded = 0.0;
    std::from_chars(buf, res.ptr, rounded);
    res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 2);
    double shown = 0.0;
    std::from_chars(buf, res.ptr, shown);
    return shown;
}

bool isCorrect(std::string_view division, const Decimal &reading, std::string_view range,
               double expected)
{
    if (division != "0,25")
        return false;
    const std::optional<Band> band = extendedBand(reading);
    if (!band || !(band->low <= expected && expected <= band->high))
        return false;
    return range == "10";
}

} // namespace answer
