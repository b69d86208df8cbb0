// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pictureview.h"

#include "platform/qtdrawing.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

PictureView::PictureView(const QImage &picture, const QImage &sharp, QWidget *parent)
    : QWidget(parent), m_picture(picture), m_sharp(sharp)
{
}

const QImage &PictureView::shown() const
{
    return devicePixelRatioF() > 1.0 && !m_sharp.isNull() ? m_sharp : m_picture;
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
    const QImage &picture = shown();
    if (devicePixelRatioF() != 1.0 || picture.devicePixelRatio() != 1.0 ||
        p.deviceTransform().type() > QTransform::TxTranslate) {
        smoothWhereFractional(p, p.deviceTransform().m11() / picture.devicePixelRatio());
        p.drawImage(QPoint(0, 0), picture);
        return;
    }
    for (int y = area.top(); y <= area.bottom(); y += kSingleThreadBandRows) {
        const QRect band(area.left(), y, area.width(),
                         std::min(kSingleThreadBandRows, area.bottom() + 1 - y));
        p.drawImage(band.topLeft(), m_picture, band);
    }
}
