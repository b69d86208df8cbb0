// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/displaymode.h"
#include "platform/x11layout.h"

#include <memory>
#include <optional>

struct _XDisplay;

// Changes the primary output's mode through XRandR on a connection of its own.
// What the change touches (mode ids, places, rotations, the screen size) is
// saved first, recorded on the server and given to the exit guardian; asking
// for the saved size again puts exactly that back.
class X11DisplayMode : public DisplayMode
{
public:
    // nullptr when the X server cannot be reached or lacks RandR 1.3.
    static std::unique_ptr<X11DisplayMode> open(const char *displayName = nullptr);
    ~X11DisplayMode() override;

    std::uint16_t width() const override;
    std::uint16_t height() const override;
    void set_resolution(std::uint16_t width, std::uint16_t height) override;
    QRect outputGeometry() const override;

    // Puts back what was changed, if anything is.
    void restore();
    _XDisplay *display() const { return m_dpy; }

private:
    explicit X11DisplayMode(_XDisplay *dpy) : m_dpy(dpy) {}
    _XDisplay *m_dpy;
    std::optional<X11Layout> m_saved;
    int m_savedWidth = 0, m_savedHeight = 0;
};
