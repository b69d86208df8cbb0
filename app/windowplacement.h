// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class DisplayMode;
class QWidget;

// Centres a top-level window on the output the display shows it on: at once
// for an assumed outer size, then once more with the frame the window manager
// really draws round it once it is mapped. Where the desktop places windows
// itself, the window is left where the desktop puts it.
void centreOnOutputWhenMapped(QWidget *window, const DisplayMode &display, QSize assumedFrame);
