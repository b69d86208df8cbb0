// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/displaymode.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace
{
// Reads the primary screen's size from Qt afresh on each call and limits it to 16 bits, so 70000
// gives 65535 instead of wrapping to 4464.
std::uint16_t clamp16(int v)
{
    return static_cast<std::uint16_t>(std::clamp(v, 0, 65535));
}
} // namespace

FixedDisplayMode::FixedDisplayMode(bool desktopPlaces) : m_desktopPlaces(desktopPlaces)
{
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        m_foundWidth = clamp16(s->size().width());
        m_foundHeight = clamp16(s->size().height());
    }
}

QRect FixedDisplayMode::outputGeometry() const
{
    // Qt gives the screen in its own scaled pixels; the window is placed on
    // device pixels, so that a window scaled to fit is centred as it is shown.
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return {};
    const QRect g = s->geometry();
    return QRect(g.topLeft(), (QSizeF(g.size()) * s->devicePixelRatio()).toSize());
}
