// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/answercheck.h"

#include <charconv>

namespace answer
{

std::optional<long double> parseDecimal(std::string_view text)
{
    int digits = 0, commas = 0;
    bool wholePart = false; // a non-zero digit before the comma: at least 1
    std::string c_text;
    c_text.reserve(text.size() + 1);
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            ++digits;
            wholePart = wholePart || (ch != '0' && commas == 0);
            c_text.push_back(ch);
        } else if (ch == ',') {
            ++commas;
            c_text.push_back('.');
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || commas > 1)
        return std::nullopt;
    if (c_text.front() == '.')
        c_text.insert(c_text.begin(), '0');
    // Read straight into the extended type, correctly rounded; from_chars,
    // unlike strtold, ignores the process locale.
    long double value = 0.0L;
    const auto [end, ec] = std::from_chars(c_text.data(), c_text.data() + c_text.size(), value);
    if (ec == std::errc::result_out_of_range)
        // Too large for the type is no number; too small to tell from zero is zero.
        return wholePart ? std::nullopt : std::optional<long double>(0.0L);
    if (ec != std::errc() || end != c_text.data() + c_text.size())
        return std::nullopt;
    return value;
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

bool isCorrect(std::string_view division, long double reading, std::string_view range,
               double expected)
{
    // The band is computed in extended precision and each end rounded to double.
    const double low = static_cast<double>(reading - 0.1L);
    const double high = static_cast<double>(reading + 0.1L);
    if (division != "0,25")
        return false;
    if (!(low <= expected && expected <= high))
        return false;
    return range == "10";
}

std::string notANumberMessage(std::string_view text)
{
    // Appended in place: g++ 12 at -O3 reads "'" + std::string as a possibly
    // overlapping copy and raises a false -Wrestrict.
    std::string message(1, '\'');
    message.append(text);
    message.append("' is not a valid floating point value.");
    return message;
}

} // namespace answer
