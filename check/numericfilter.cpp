// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/numericfilter.h"

namespace numeric
{

// Judges one character against the text already in the field and keeps no state between calls.
char16_t filterKey(char16_t c, std::u16string_view text)
{
    if ((c >= u'0' && c <= u'9') || c == kBackspace)
        return c;
    if (c == u'.' || c == u',') {
        // With "1,5" in the field, a full stop is swallowed too.
        if (text.find(u',') != std::u16string_view::npos)
            return kSwallow;
        return u',';
    }
    return kSwallow;
}

} // namespace numeric
