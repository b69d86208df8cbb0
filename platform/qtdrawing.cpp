// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qtdrawing.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

// Reads PNGs with the decoder fixed by name, and chooses smooth sampling for painters at a
// fractional scale.
QImage readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void smoothWhereFractional(QPainter &painter, qreal scale)
{
    // 1.25 rounds to 1 and gets the hint; 2.0 does not.
    if (scale != std::round(scale))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
}
