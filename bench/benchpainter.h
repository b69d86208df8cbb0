// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/circuitmodel.h"
#include "bench/pictures.h"

#include <QImage>
#include <QSize>

namespace bench
{

constexpr QSize kOsnSize(641, 480);
constexpr QSize kShemaSize(310, 165);

// A drawing surface of a logical size, held in device pixels so lines stay
// sharp on high-DPI screens while every coordinate stays logical.
QImage makeSurface(QSize logical, qreal devicePixelRatio);

// Redraws the whole bench and the schematic from the switch, the keys and the task.
void paintBench(const BenchState &s, const PictureSet &pics, QImage &osn, QImage &shema);

// Where the plug of key n of box g is drawn.
int plugX(int box, int n);

} // namespace bench
