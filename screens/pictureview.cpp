// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pictureview.h"

#include "platform/qtdrawing.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

PictureView::PictureView(const QImage &picture, QWidget *parent)
    : QWidget(parent), m_picture(picture)
{
}

QSize PictureView::sizeHint() const
{
    return m_picture.deviceIndependentSize().toSize();
}

void PictureView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect area = event->rect() & QRect(QPoint(0, 0), sizeHint());
    if (area.isEmpty())
        return;
    // Scaled (a high-DPI screen, or the window shrunk to fit a small one),
    // bands would meet at fractions of a pixel and show seams: drawn whole.
    if (devicePixelRatioF() != 1.0 || m_picture.devicePixelRatio() != 1.0 ||
        p.deviceTransform().type() > QTransform::TxTranslate) {
        p.drawImage(QPoint(0, 0), m_picture);
        return;
    }
    for (int y = area.top(); y <= area.bottom(); y += kSingleThreadBandRows) {
        const QRect band(area.left(), y, area.width(),
                         std::min(kSingleThreadBandRows, area.bottom() + 1 - y));
        p.drawImage(band.topLeft(), m_picture, band);
    }
}
