// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pictureview.h"

#include "platform/qtdrawing.h"

#include <QPainter>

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

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QImage &picture = shown();
    // Scaled (a high-DPI screen, or the window shrunk to fit a small one).
    smoothWhereFractional(p, p.deviceTransform().m11() / picture.devicePixelRatio());
    p.drawImage(QPoint(0, 0), picture);
}
