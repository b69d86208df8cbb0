// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace
{
bool sameRect(const CrtcState &a, const CrtcState &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Beside the primary: right of it with rows in common, or below it with
// columns in common. What stands only beside another output is not.
bool rightOf(const CrtcState &c, const CrtcState &p)
{
    return c.x >= p.right() && c.y < p.bottom() && p.y < c.bottom();
}

bool below(const CrtcState &c, const CrtcState &p)
{
    return c.y >= p.bottom() && c.x < p.right() && p.x < c.right();
}

// The screen's outline round its outputs, at the pixel size `density` has.
void fitScreen(ScreenState &s, const ScreenState &density)
{
    int w = 0, h = 0;
    for (const CrtcState &c : s.crtcs) {
        w = std::max(w, c.right());
        h = std::max(h, c.bottom());
    }
    s.width = std::max(w, 1);
    s.height = std::max(h, 1);
    s.mmWidth =
        density.width > 0 ? int(std::lround(double(s.width) * density.mmWidth / density.width)) : 0;
    s.mmHeight = density.height > 0
                     ? int(std::lround(double(s.height) * density.mmHeight / density.height))
                     : 0;
}
} // namespace

std::optional<ScreenState> planChange(const ScreenState &now, unsigned long primary, int width,
                                      int height,
                                      const std::map<unsigned long, unsigned long> &modes)
{
    const CrtcState *found = now.crtc(primary);
    const auto mode = modes.find(primary);
    if (!found || !found->lit() || mode == modes.end() || mode->second == 0)
        return std::nullopt;
    if (found->width == width && found->height == height)
        return std::nullopt;
    const CrtcState p = *found;
    const int dx = p.width - width, dy = p.height - height;
    ScreenState target = now;
    for (CrtcState &c : target.crtcs) {
        if (c.id == primary || sameRect(c, p)) {
            const auto own = modes.find(c.id);
            if (own == modes.end() || own->second == 0)
                continue; // a mirror without the mode keeps its own
            c.mode = own->second;
            c.width = width;
            c.height = height;
            continue;
        }
        const bool right = rightOf(c, p), under = below(c, p);
        if (right)
            c.x -= dx;
        if (under)
            c.y -= dy;
    }
    fitScreen(target, now);
    return target;
}

namespace
{
// The primary is as the copy left it: what only moved to keep up with it
// goes back with it.
bool primaryAsLeft(const DisplayRecord &record, const ScreenState &now)
{
    const CrtcState *primaryNow = now.crtc(record.primary);
    return primaryNow && primaryNow->sameAs(*record.after.crtc(record.primary));
}

// At the corner the primary is shown from: a mirror of it.
bool atPrimaryCorner(const DisplayRecord &record, const CrtcState &c)
{
    const CrtcState &pb = *record.before.crtc(record.primary);
    return c.x == pb.x && c.y == pb.y;
}
} // namespace

bool untouchedSince(const DisplayRecord &record, const ScreenState &now)
{
    const ScreenState &after = record.after;
    return now.width == after.width && now.height == after.height &&
           now.crtcs.size() == after.crtcs.size() &&
           std::all_of(now.crtcs.begin(), now.crtcs.end(), [&](const CrtcState &c) {
               const CrtcState *left = after.crtc(c.id);
               return left && c.sameAs(*left);
           });
}

RestoreStep putBackAsLeft(const DisplayRecord &record, const ScreenState &now)
{
    // Where the teacher has since set the primary, outputs that only moved
    // to keep up with it stay where they are too.
    const bool primaryBack = primaryAsLeft(record, now);
    RestoreStep step{now, {}};
    for (const CrtcState &b : record.before.crtcs) {
        const CrtcState *left = record.after.crtc(b.id);
        CrtcState *c = step.screen.crtc(b.id);
        if (!left || left->sameAs(b) || !c || !c->sameAs(*left))
            continue;
        if (!primaryBack && left->mode == b.mode)
            continue;
        *c = b;
        step.restored.insert(b.id);
    }
    return step;
}

void makeRoomForPrimary(const DisplayRecord &record, const ScreenState &now, RestoreStep &step)
{
    if (!primaryAsLeft(record, now))
        return;
    const CrtcState &pa = *record.after.crtc(record.primary);
    // A mirror of an output that is back goes with it.
    std::set<unsigned long> mirrors;
    for (CrtcState &c : step.screen.crtcs) {
        if (step.restored.count(c.id) || atPrimaryCorner(record, c))
            continue;
        for (unsigned long id : step.restored) {
            const CrtcState *was = now.crtc(id);
            if (was && was->x == c.x && was->y == c.y) {
                const CrtcState *back = step.screen.crtc(id);
                c.x = back->x;
                c.y = back->y;
                mirrors.insert(c.id);
                break;
            }
        }
    }
    // The other outputs the copy did not put where they are move together,
    // as the others moved up to the primary, so that their own layout holds.
    auto moves = [&](const CrtcState &c) {
        return !step.restored.count(c.id) && !atPrimaryCorner(record, c) && !mirrors.count(c.id);
    };
    // Growing back, they move by as much as it grows where one would
    // overlap what is back: one that stands clear already, past a wider
    // output, stays, or a strip would go unseen. Shrinking back, they follow
    // the edge of what is back or mirrors it that they stood against.
    auto shift = [&](auto beside, auto near, auto far, int grows) {
        std::optional<int> nearest;
        bool clash = false;
        for (const CrtcState &c : step.screen.crtcs) {
            if (!moves(c) || !beside(c, pa))
                continue;
            nearest = std::min(nearest.value_or(near(c)), near(c));
            for (const CrtcState &o : step.screen.crtcs)
                clash = clash || (!moves(o) && overlapping(c, o));
        }
        if (grows > 0)
            return clash ? grows : 0;
        std::optional<int> edge;
        for (const CrtcState &o : now.crtcs)
            if (!moves(o) && o.lit() && far(o) == nearest)
                edge = std::max(edge.value_or(INT_MIN), far(*step.screen.crtc(o.id)));
        return edge ? *edge - *nearest : 0;
    };
    auto left = [](const CrtcState &c) { return c.x; };
    auto right = [](const CrtcState &c) { return c.right(); };
    auto top = [](const CrtcState &c) { return c.y; };
    auto bottom = [](const CrtcState &c) { return c.bottom(); };
    const CrtcState &pb = *record.before.crtc(record.primary);
    const int dx = shift(rightOf, left, right, pb.width - pa.width);
    const int dy = shift(below, top, bottom, pb.height - pa.height);
    for (CrtcState &c : step.screen.crtcs) {
        if (!moves(c))
            continue;
        const bool right = rightOf(c, pa), under = below(c, pa);
        if (right)
            c.x += dx;
        if (under)
            c.y += dy;
    }
}

void moveOverlapsAside(const DisplayRecord &record, RestoreStep &step)
{
    // Any that still overlaps what is already placed goes right of it all,
    // at the primary's top, so it hides nothing and leaves no strip unseen.
    ScreenState &target = step.screen;
    const CrtcState *primary = target.crtc(record.primary);
    const int top = primary ? primary->y : record.before.crtc(record.primary)->y;
    auto fixed = [&](const CrtcState &c) {
        return step.restored.count(c.id) || c.id == record.primary;
    };
    std::vector<const CrtcState *> placed;
    for (const CrtcState &c : target.crtcs)
        if (fixed(c))
            placed.push_back(&c);
    for (CrtcState &c : target.crtcs) {
        if (fixed(c))
            continue;
        const bool clash = !atPrimaryCorner(record, c) &&
                           std::any_of(placed.begin(), placed.end(),
                                       [&](const CrtcState *o) { return overlapping(c, *o); });
        if (clash) {
            int edge = 0;
            for (const CrtcState &o : target.crtcs)
                if (o.id != c.id)
                    edge = std::max(edge, o.right());
            c.x = edge;
            c.y = top;
        }
        placed.push_back(&c);
    }
}

ScreenState planRestore(const DisplayRecord &record, const ScreenState &now)
{
    if (untouchedSince(record, now))
        return record.before;
    RestoreStep step = putBackAsLeft(record, now);
    makeRoomForPrimary(record, now, step);
    moveOverlapsAside(record, step);
    fitScreen(step.screen, record.before);
    return step.screen;
}
