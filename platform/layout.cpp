// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/layout.h"

#include <QLabel>

#include <algorithm>

// Places a label at the given corner, growing it right and down where its size hint needs more
// room.
void placeLabel(QLabel *label, const QRect &geometry)
{
    QRect r = geometry;
    const QSize hint = label->sizeHint();
    r.setWidth(std::max(r.width(), hint.width()));
    r.setHeight(std::max(r.height(), hint.height()));
    label->setGeometry(r);
}
