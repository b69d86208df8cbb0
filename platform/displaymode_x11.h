#pragma once

#include "platform/displaymode.h"

#include <memory>

struct _XDisplay;

// Changes the primary output's mode through XRandR on a connection of its own,
// resizing the screen to fit; depth and refresh rate are left as they are.
class X11DisplayMode : public DisplayMode
{
public:
    // nullptr when the X server cannot be reached or lacks RandR 1.3.
    static std::unique_ptr<X11DisplayMode> open(const char *displayName = nullptr);
    ~X11DisplayMode() override;

    std::uint16_t width() const override;
    std::uint16_t height() const override;
    void set_resolution(std::uint16_t width, std::uint16_t height) override;

private:
    explicit X11DisplayMode(_XDisplay *dpy) : m_dpy(dpy) {}
    bool currentSize(int &w, int &h) const;
    _XDisplay *m_dpy;
};
