// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <cstdint>

// The display mode of the primary screen. A change the platform refuses is
// ignored: the program then runs at whatever mode the display has.
class DisplayMode
{
public:
    virtual ~DisplayMode() = default;
    virtual std::uint16_t width() const = 0;
    virtual std::uint16_t height() const = 0;
    virtual void set_resolution(std::uint16_t width, std::uint16_t height) = 0;
    // The output the window is shown on, in the screen's device pixels.
    virtual QRect outputGeometry() const { return QRect(0, 0, width(), height()); }
    // Where the desktop, not the program, says where windows go (Wayland,
    // XWayland): the window is left where it puts it.
    virtual bool desktopPlacesWindows() const { return false; }
};

// Reports the primary screen's size and never changes it (Wayland, XWayland,
// offscreen).
class FixedDisplayMode : public DisplayMode
{
public:
    explicit FixedDisplayMode(bool desktopPlaces = false) : m_desktopPlaces(desktopPlaces) {}
    std::uint16_t width() const override;
    std::uint16_t height() const override;
    void set_resolution(std::uint16_t, std::uint16_t) override {}
    QRect outputGeometry() const override;
    bool desktopPlacesWindows() const override { return m_desktopPlaces; }

private:
    bool m_desktopPlaces;
};
