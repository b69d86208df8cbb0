// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QLabel;

// Puts a one-line label at its place; the laid-out width was measured with
// Arial, so where this machine's font runs a pixel or two wider the label grows
// to its text rather than cut it.
void placeLabel(QLabel *label, const QRect &geometry);
