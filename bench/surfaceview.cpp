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
        m_masked = m_surface->convertToFormat(QImage::Format_ARGB32);
        const QRgb white = qRgb(255, 255, 255);
        for (int y = 0; y < m_masked.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_masked.scanLine(y));
            for (int x = 0; x < m_masked.width(); ++x)
                if (line[x] == white)
                    line[x] = 0;
        }
    }
    update();
}

void SurfaceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), shown());
}
