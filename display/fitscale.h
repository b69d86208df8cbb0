// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scale to give Qt so that a window of `logical` size fits `available`
// device pixels at `natural` (the scale Qt would use): `natural` itself where
// it fits, else the largest twentieth that does.
double fittingScale(int logicalWidth, int logicalHeight, int availableWidth, int availableHeight,
                    double natural);
