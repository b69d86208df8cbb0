// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Qt 6.4's widgets, shown at a device pixel ratio below 1, are painted at
// their unscaled places and clipped (seen on 6.4.2; drawn right on 6.8.2):
// there a window too large for the screen is shown scaled by a view instead.
constexpr bool kWidgetsClippedBelowRatioOne = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// The scale to give Qt so that a window of `logical` size fits `available`
// device pixels at `natural` (the scale Qt would use): `natural` itself where
// it fits, else the largest twentieth that does.
double fittingScale(int logicalWidth, int logicalHeight, int availableWidth, int availableHeight,
                    double natural);
