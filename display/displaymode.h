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
    // The primary output's size as the program found it, before it changed
    // anything: the teacher's. It stays that size for the whole run.
    virtual std::uint16_t foundWidth() const = 0;
    virtual std::uint16_t foundHeight() const = 0;
    // Shows the lab's width x height on the primary output; where that change
    // was already started ahead, it is joined rather than made again.
    virtual void enterLabMode(std::uint16_t width, std::uint16_t height) = 0;
    // Puts the teacher's mode back: what entering the lab's mode changed and
    // is still as it left it.
    virtual void putBackTeachers() = 0;
    // The output the window is shown on as it is now, in the screen's device
    // pixels.
    virtual QRect outputGeometry() const = 0;
    // Where the desktop, not the program, says where windows go (Wayland,
    // XWayland): the window is left where it puts it.
    virtual bool desktopPlacesWindows() const { return false; }
};

// Reports the primary screen and never changes it (Wayland, XWayland,
// offscreen): the size found is the screen's when this is made.
class FixedDisplayMode : public DisplayMode
{
public:
    explicit FixedDisplayMode(bool desktopPlaces = false);
    std::uint16_t foundWidth() const override { return m_foundWidth; }
    std::uint16_t foundHeight() const override { return m_foundHeight; }
    void enterLabMode(std::uint16_t, std::uint16_t) override {}
    void putBackTeachers() override {}
    QRect outputGeometry() const override;
    bool desktopPlacesWindows() const override { return m_desktopPlaces; }

private:
    bool m_desktopPlaces;
    std::uint16_t m_foundWidth = 0, m_foundHeight = 0;
};
