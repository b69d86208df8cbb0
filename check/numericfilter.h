// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace numeric
{

constexpr char16_t kBackspace = 8;
constexpr char16_t kSwallow = 0;

// What a typed character becomes in a field holding `text`: digits and backspace
// pass, a full stop becomes a comma, a comma is swallowed when the field already
// has one, and everything else is swallowed (kSwallow).
char16_t filterKey(char16_t c, std::u16string_view text);

} // namespace numeric
