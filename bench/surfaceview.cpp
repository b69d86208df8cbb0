// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/surfaceview.h"

#include <QPainter>

SurfaceView::SurfaceView(const QImage *surface, bool whiteTransparent, QWidget *parent)
    : QWidget(parent), m_surface(surface), m_whiteTransparent(whiteTransparent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, !whiteTransparent);
    surfaceChanged();
}

void SurfaceView::surfaceChanged()
{
    if (m_whiteTransparent) {
        const QImage &src = *m_surface;
        if (m_masked.size() != src.size() ||
            m_masked.format() != QImage::Format_ARGB32_Premultiplied) {
            m_masked = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
        }
        m_masked.setDevicePixelRatio(src.devicePixelRatio());
        // The surface is opaque RGB32 (top byte 0xff), which premultiplied ARGB32
        // holds word for word; only white becomes fully clear.
        const QImage rgb =
            src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
        const int w = rgb.width();
        const int h = rgb.height();
        const qsizetype srcStride = rgb.bytesPerLine();
        const qsizetype dstStride = m_masked.bytesPerLine();
        const uchar *from = rgb.constBits();
        uchar *to = m_masked.bits();
        for (int y = 0; y < h; ++y) {
            const auto *in = reinterpret_cast<const quint32 *>(from + y * srcStride);
            auto *out = reinterpret_cast<quint32 *>(to + y * dstStride);
            for (int x = 0; x < w; ++x) {
                const quint32 c = in[x] | 0xff000000u;
                out[x] = c == 0xffffffffu ? 0u : c; // a select, so it vectorizes
            }
        }
    }
    update();
}

void SurfaceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), shown());
}
