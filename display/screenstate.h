// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

// An X screen's outputs as RandR shows them, with no X types: what a mode
// change is planned on, recorded as and put back from.
struct CrtcState {
    unsigned long id = 0;
    int x = 0, y = 0;
    unsigned long mode = 0;    // 0: off
    int width = 0, height = 0; // as shown, rotation included
    unsigned rotation = 1;
    std::vector<unsigned long> outputs;

    bool lit() const { return mode != 0 && !outputs.empty(); }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    // The same picture in the same place: what "still as it was left" means.
    bool sameAs(const CrtcState &o) const
    {
        return id == o.id && x == o.x && y == o.y && mode == o.mode && rotation == o.rotation &&
               outputs == o.outputs && (mode == 0 || (width == o.width && height == o.height));
    }
};

struct ScreenState {
    int width = 0, height = 0, mmWidth = 0, mmHeight = 0;
    std::vector<CrtcState> crtcs; // the lit ones

    const CrtcState *crtc(unsigned long id) const
    {
        for (const CrtcState &c : crtcs)
            if (c.id == id)
                return &c;
        return nullptr;
    }
    CrtcState *crtc(unsigned long id)
    {
        return const_cast<CrtcState *>(static_cast<const ScreenState *>(this)->crtc(id));
    }
};

// Whether two lit outputs share pixels without mirroring each other from
// the same corner.
bool overlapping(const CrtcState &a, const CrtcState &b);
// True when no two lit outputs overlap and every column and row of the
// screen is shown by some output.
bool tiledWithoutGaps(const ScreenState &s);
