// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/displaymode.h"
#include "display/record.h"

#include <QSize>

#include <memory>
#include <optional>

struct _XDisplay;
class AheadJobs;

// Changes the primary output's mode through XRandR on a connection of its own.
// The change is planned, recorded on the server, given to the exit guardian
// and made as one step; putting the teacher's mode back undoes what the
// change touched and is still as it left it. One change a run: the record
// holds what it found.
class X11DisplayMode : public DisplayMode
{
public:
    // nullptr when the X server cannot be reached, lacks RandR 1.3, or is
    // XWayland, whose outputs are the Wayland desktop's.
    static std::unique_ptr<X11DisplayMode> open(const char *displayName = nullptr);
    ~X11DisplayMode() override;

    // The primary's size before this copy's first change; until one is
    // tried, the primary as it is when first asked.
    std::uint16_t foundWidth() const override;
    std::uint16_t foundHeight() const override;
    void enterLabMode(std::uint16_t width, std::uint16_t height) override;
    void putBackTeachers() override;
    QRect outputGeometry() const override;

    // Starts entering the lab's width × height on `jobs`, while the window is
    // built, on this connection of its own, which nothing else uses until the
    // change is done: every call below waits for it first. enterLabMode()
    // with the same size joins it; with another, it is put back first.
    // `jobs` must outlive this object.
    void changeAhead(AheadJobs &jobs, std::uint16_t width, std::uint16_t height);

    // This copy holds the program's selection on this display: while it
    // does, no newer copy can have changed the mode.
    void setClaimed(bool claimed) { m_claimed = claimed; }

    _XDisplay *display() const
    {
        settle();
        return m_dpy;
    }

private:
    explicit X11DisplayMode(_XDisplay *dpy) : m_dpy(dpy) {}
    // On whichever thread makes the change: neither waits for it.
    void change(std::uint16_t width, std::uint16_t height);
    void putBack();
    QRect currentGeometry() const;
    void noteFound() const;
    void settle() const;

    _XDisplay *m_dpy;
    AheadJobs *m_jobs = nullptr;
    mutable std::uint64_t m_aheadJob = 0;
    bool m_aheadPending = false;
    std::uint16_t m_aheadWidth = 0, m_aheadHeight = 0;
    std::optional<DisplayRecord> m_record;
    mutable std::optional<QSize> m_found;
    bool m_claimed = false;
};
