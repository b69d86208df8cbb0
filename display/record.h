// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/screenstate.h"

#include <optional>
#include <string>

// What a running copy changed, kept on the X server while it is changed: the
// screen as the copy found it and as it left it. The copy itself, its
// guardian and the next start all put the mode back from it.
struct DisplayRecord {
    long pid = 0;              // the copy that changed the mode
    unsigned long primary = 0; // the CRTC whose mode was changed
    ScreenState before, after;

    std::string serialize() const;
    // nullopt for text this program did not write, a damaged record included,
    // and for values no X server has; `why` then says what is wrong.
    static std::optional<DisplayRecord> parse(const std::string &text, std::string *why = nullptr);
};
