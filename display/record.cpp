// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/record.h"

#include <climits>
#include <new>
#include <sstream>

namespace
{
constexpr const char *kHeader = "voltlab display record 1";
// X's own limits: positions are INT16, sizes CARD16, ids 29-bit XIDs.
constexpr long kMinPosition = -32768, kMaxPosition = 32767, kMaxSize = 65535;
constexpr unsigned long kMaxId = 0x1fffffff;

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

// One rotation and any reflections, as RandR has them.
bool validRotation(unsigned long r)
{
    const unsigned long turn = r & 0xf;
    return r <= 0x3f && turn != 0 && (turn & (turn - 1)) == 0;
}

// Reads whole numbers into wide types first, so that no value, however
// large, wraps before it is checked.
struct Reader {
    std::istringstream &in;
    std::string *why;
    bool ok = true;

    bool fail(const std::string &reason)
    {
        if (ok && why)
            *why = reason;
        ok = false;
        return false;
    }
    bool number(long long &v, long long lo, long long hi, const char *what)
    {
        if (!ok)
            return false;
        if (!(in >> v))
            return fail(std::string("no number for the ") + what);
        if (v < lo || v > hi)
            return fail(std::string("the ") + what + ' ' + std::to_string(v) +
                        " is outside what X allows");
        return true;
    }
    int integer(long long lo, long long hi, const char *what)
    {
        long long v = 0;
        return number(v, lo, hi, what) ? int(v) : 0;
    }
    unsigned long id(const char *what)
    {
        long long v = 0;
        return number(v, 1, kMaxId, what) ? static_cast<unsigned long>(v) : 0;
    }
};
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

std::optional<DisplayRecord> DisplayRecord::parse(const std::string &text, std::string *why)
{
    std::istringstream in(text);
    std::string line;
    auto fail = [why](const std::string &reason) -> std::optional<DisplayRecord> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!std::getline(in, line) || line != kHeader)
        return fail("it is not a record this program writes");
    DisplayRecord r;
    bool havePid = false, havePrimary = false, haveBefore = false, haveAfter = false;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Reader read{f, why};
        std::string key;
        f >> key;
        if (key.empty())
            continue;
        if (key == "pid" || key == "primary") {
            bool &have = key == "pid" ? havePid : havePrimary;
            if (have)
                return fail("it names its " + key + " twice");
            if (key == "pid")
                r.pid = read.integer(1, INT_MAX, "pid");
            else
                r.primary = read.id("primary CRTC");
            if (!read.ok)
                return std::nullopt;
            have = true;
        } else if (key == "before" || key == "after") {
            ScreenState &screen = key == "before" ? r.before : r.after;
            bool &have = key == "before" ? haveBefore : haveAfter;
            std::string kind;
            f >> kind;
            if (kind == "screen") {
                if (have)
                    return fail("it gives the " + key + " screen twice");
                screen.width = read.integer(1, kMaxSize, "screen width");
                screen.height = read.integer(1, kMaxSize, "screen height");
                screen.mmWidth = read.integer(0, kMaxSize, "screen width in millimetres");
                screen.mmHeight = read.integer(0, kMaxSize, "screen height in millimetres");
                if (!read.ok)
                    return std::nullopt;
                have = true;
            } else if (kind == "crtc") {
                CrtcState c;
                c.id = read.id("CRTC");
                c.x = read.integer(kMinPosition, kMaxPosition, "x offset");
                c.y = read.integer(kMinPosition, kMaxPosition, "y offset");
                c.mode = read.id("mode");
                c.width = read.integer(1, kMaxSize, "output width");
                c.height = read.integer(1, kMaxSize, "output height");
                long long rotation = 0;
                read.number(rotation, 1, 0x3f, "rotation");
                if (!read.ok)
                    return std::nullopt;
                c.rotation = unsigned(rotation);
                if (!validRotation(c.rotation))
                    return fail("the rotation " + std::to_string(rotation) + " is not one of X's");
                f >> std::ws;
                while (!f.eof()) {
                    const unsigned long o = read.id("output");
                    if (!read.ok)
                        return std::nullopt;
                    c.outputs.push_back(o);
                    f >> std::ws;
                }
                if (c.outputs.empty())
                    return fail("CRTC " + std::to_string(c.id) + " shows no output");
                if (screen.crtc(c.id))
                    return fail("CRTC " + std::to_string(c.id) + " is given twice");
                screen.crtcs.push_back(std::move(c));
            } else {
                return fail("it has a line this program does not write");
            }
        } else {
            return fail("it has a line this program does not write");
        }
    }
    if (!havePid || !havePrimary || !haveBefore || !haveAfter)
        return fail("it is incomplete");
    if (!r.before.crtc(r.primary) || !r.after.crtc(r.primary))
        return fail("its primary CRTC is not among its outputs");
    return r;
}
