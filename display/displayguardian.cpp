// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/displayguardian.h"

#include "display/x11record.h"

namespace
{
// What is held: "CLAIMED DISPLAY", then the record's lines.
void putBack(const std::string &held)
{
    const auto eol = held.find('\n');
    if (held.size() < 2 || held[1] != ' ' || eol == std::string::npos)
        return;
    const bool claimed = held[0] == '1';
    // For "1 :0" and a newline, eol is 4, so two characters from index 2 give ":0".
    const std::string display = held.substr(2, eol - 2);
    // A record that does not parse leaves the display untouched.
    if (const auto record = DisplayRecord::parse(held.substr(eol + 1)))
        x11PutBackOwn(display.c_str(), *record, claimed);
}
} // namespace

void DisplayGuardian::start()
{
    ExitGuardian::start(putBack);
}

void DisplayGuardian::hold(const std::string &displayName, bool claimed,
                           const DisplayRecord &record)
{
    // putBack reads this layout by position: the flag must stay one character, and the first
    // newline ends the display name.
    ExitGuardian::hold(std::string(claimed ? "1 " : "0 ") + displayName + "\n" +
                       record.serialize());
}
