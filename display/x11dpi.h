// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct _XDisplay;

// Xft.dpi from the server's resource database, 0 when unset.
double x11XftDpi(_XDisplay *dpy);
