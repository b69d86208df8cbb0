// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/record.h"

#include <new>
#include <sstream>

namespace
{
constexpr const char *kHeader = "voltlab display record 1";

void writeScreen(std::ostringstream &s, const char *which, const ScreenState &screen)
{
    s << which << " screen " << screen.width << ' ' << screen.height << ' ' << screen.mmWidth << ' '
      << screen.mmHeight << '\n';
    for (const CrtcState &c : screen.crtcs) {
        s << which << " crtc " << c.id << ' ' << c.x << ' ' << c.y << ' ' << c.mode << ' '
          << c.width << ' ' << c.height << ' ' << c.rotation;
        for (unsigned long o : c.outputs)
            s << ' ' << o;
        s << '\n';
    }
}
} // namespace

std::string DisplayRecord::serialize() const
{
    std::ostringstream s;
    s << kHeader << '\n' << "pid " << pid << '\n' << "primary " << primary << '\n';
    writeScreen(s, "before", before);
    writeScreen(s, "after", after);
    // The stream takes a failed allocation for a full stream and goes on: a
    // record cut short would be written, that nobody could put the mode back from.
    if (!s)
        throw std::bad_alloc();
    return s.str();
}

std::optional<DisplayRecord> DisplayRecord::parse(const std::string &text)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return std::nullopt;
    DisplayRecord r;
    bool havePid = false, havePrimary = false, haveBefore = false, haveAfter = false;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string key;
        f >> key;
        if (key.empty())
            continue;
        if (key == "pid") {
            havePid = bool(f >> r.pid) && r.pid > 0;
            if (!havePid)
                return std::nullopt;
            continue;
        }
        if (key == "primary") {
            havePrimary = bool(f >> r.primary) && r.primary != 0;
            if (!havePrimary)
                return std::nullopt;
            continue;
        }
        if (key != "before" && key != "after")
            return std::nullopt;
        ScreenState &screen = key == "before" ? r.before : r.after;
        bool &have = key == "before" ? haveBefore : haveAfter;
        std::string kind;
        f >> kind;
        if (kind == "screen") {
            if (!(f >> screen.width >> screen.height >> screen.mmWidth >> screen.mmHeight) ||
                screen.width <= 0 || screen.height <= 0 || have)
                return std::nullopt;
            have = true;
        } else if (kind == "crtc") {
            CrtcState c;
            if (!(f >> c.id >> c.x >> c.y >> c.mode >> c.width >> c.height >> c.rotation) ||
                c.id == 0 || c.width <= 0 || c.height <= 0)
                return std::nullopt;
            unsigned long o = 0;
            while (f >> o)
                c.outputs.push_back(o);
            if (!f.eof() || c.outputs.empty() || screen.crtc(c.id))
                return std::nullopt;
            screen.crtcs.push_back(std::move(c));
        } else {
            return std::nullopt;
        }
    }
    if (!havePid || !havePrimary || !haveBefore || !haveAfter || !r.before.crtc(r.primary) ||
        !r.after.crtc(r.primary))
        return std::nullopt;
    return r;
}
