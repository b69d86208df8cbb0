// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/circuitmodel.h"
#include "bench/pictures.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <optional>

namespace bench
{

constexpr QSize kOsnSize(641, 480);
constexpr QSize kShemaSize(310, 165);

// A drawing surface of a logical size, held in device pixels so lines stay
// sharp on high-DPI screens while every coordinate stays logical.
QImage makeSurface(QSize logical, qreal devicePixelRatio);

// Redraws the whole bench and the schematic from the switch, the keys and the task.
void paintBench(const BenchState &s, const PictureSet &pics, QImage &osn, QImage &shema);
// What paintBench draws on the schematic surface, alone on white: the task's
// schematic.
Picture schematicPicture(const BenchState &s);

// Draws a picture of the set at its natural size with its top-left corner at
// `at`, its clear pixels left out, as QPainter::drawImage would; on a surface of
// ratio above 1 the set's sharp copy where it has one. A palette picture on a
// surface of ratio 1, or 2 with the sharp copy, it writes itself; everything
// else it draws through `painter`, opening it on the surface when needed (and
// closing it before writing pixels).
void drawPicture(QImage &surface, QPoint at, const PictureSet &pics, Picture which,
                 std::optional<QPainter> &painter);

// Where the plug of key n of box g is drawn.
int plugX(int box, int n);

} // namespace bench
