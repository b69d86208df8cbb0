// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

class QPainter;

// Qt splits a drawing of 96 rows or more across its thread pool (seen on 6.4.2
// and 6.8.2); drawn in bands of this many rows, it stays on the calling thread.
constexpr int kSingleThreadBandRows = 64;

// A PNG through Qt's own reader: with the format named and detection off,
// QImageReader does not load every image plugin to ask it about the file
// (which it does on Qt 6.4.2 and 6.8.2, no longer on 6.11.2).
QImage readPng(const QString &path);

// Pictures drawn shrunk or stretched by a fraction of their pixels (0.8 on a
// screen too small for the window at Qt's own scale, 1.25 …) are sampled
// smoothly: picked pixels lose thin lines, a diagram's minus sign among them.
// Whole multiples stay sharp. Turns the hint on where `scale` is such a
// fraction and never off, so a painter that already smooths goes on doing so.
void smoothWhereFractional(QPainter &painter, qreal scale);
