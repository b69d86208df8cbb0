// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/surfaceview.h"

#include "platform/qtdrawing.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

SurfaceView::SurfaceView(const QImage *surface, bool whiteTransparent, QWidget *parent)
    : QWidget(parent), m_surface(surface), m_whiteTransparent(whiteTransparent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, !whiteTransparent);
    surfaceChanged();
}

void SurfaceView::surfaceChanged(int content)
{
    rebuild(content);
    update();
}

void SurfaceView::rebuild(int content)
{
    if (m_whiteTransparent) {
        if (m_scaled || m_surface->devicePixelRatio() != 1.0 ||
            m_surface->format() != QImage::Format_RGB32) {
            m_drawn = QRegion();
            makeSeeThroughCopy();
        } else {
            m_masked = QImage();
            // A fifth of a bench redraw when looked for each time.
            const auto known =
                std::find_if(m_drawnFor.begin(), m_drawnFor.end(),
                             [content](const auto &named) { return named.first == content; });
            if (content != kUnnamed && known != m_drawnFor.end()) {
                m_drawn = known->second;
            } else {
                findDrawn();
                if (content != kUnnamed)
                    m_drawnFor.emplace_back(content, m_drawn);
            }
        }
    }
}

namespace
{
bool isWhite(quint32 rgb32)
{
    return (rgb32 | 0xff000000u) == 0xffffffffu;
}
} // namespace

// The runs of non-white pixels, row by row, are already the sorted, banded
// rectangles a region is made of. Clipping to them takes less than keeping
// the see-through copy at ratio 1 as well.
void SurfaceView::findDrawn()
{
    const QImage &src = *m_surface;
    std::vector<QRect> runs;
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(src.constScanLine(y));
        int x = 0;
        while (x < w) {
            while (x < w && isWhite(line[x]))
                ++x;
            if (x >= w)
                break;
            const int start = x;
            while (x < w && !isWhite(line[x]))
                ++x;
            runs.emplace_back(start, y, x - start, 1);
        }
    }
    m_drawn.setRects(runs.data(), int(runs.size()));
}

void SurfaceView::makeSeeThroughCopy()
{
    const QImage &src = *m_surface;
    if (m_masked.size() != src.size() || m_masked.format() != QImage::Format_ARGB32_Premultiplied) {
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
            out[x] = c == 0xffffffffu ? 0u : c;
        }
    }
}

// Qt hands a drawing through a clip of 96 row pieces or more (the rows of a
// rectangle, the runs of a schematic, a bench row cut by the labels on it)
// to its thread pool, and wakes those threads for every repaint, which costs
// a sweep more CPU than drawing it here. Drawn a few pieces at a time, and
// tall rectangles in bands, it stays on this thread.
void SurfaceView::drawRegion(QPainter &p, const QRegion &area) const
{
    constexpr int kPieces = 90;
    std::vector<QRect> group;
    int pieces = 0;
    auto flush = [&] {
        if (group.empty())
            return;
        QRegion clip;
        clip.setRects(group.data(), int(group.size()));
        p.setClipRegion(clip);
        const QRect bounds = clip.boundingRect();
        p.drawImage(bounds.topLeft(), *m_surface, bounds);
        group.clear();
        pieces = 0;
    };
    // What Qt lets through, in this view's coordinates: what was asked for,
    // less the labels that stand on the bench.
    QRegion through = area & m_surface->rect();
    const QRegion system = p.paintEngine()->systemClip();
    if (!system.isEmpty())
        through &= p.deviceTransform().inverted().map(system);
    for (const QRect &r : std::as_const(through)) {
        if (r.height() > kSingleThreadBandRows) {
            flush();
            p.setClipping(false);
            for (int y = r.top(); y <= r.bottom(); y += kSingleThreadBandRows) {
                const QRect band(r.left(), y, r.width(),
                                 std::min(kSingleThreadBandRows, r.bottom() + 1 - y));
                p.drawImage(band.topLeft(), *m_surface, band);
            }
            continue;
        }
        if (pieces + r.height() > kPieces)
            flush();
        group.push_back(r);
        pieces += r.height();
    }
    flush();
}

void SurfaceView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const bool scaled = p.deviceTransform().type() > QTransform::TxTranslate;
    // A surface of ratio 1 in a window at Qt's scale 0.8, for one.
    smoothWhereFractional(p, p.deviceTransform().m11() / m_surface->devicePixelRatio());
    if (!m_whiteTransparent) {
        // Scaled, bands would meet at fractions of a pixel: drawn whole.
        if (!scaled && m_surface->devicePixelRatio() == 1.0)
            drawRegion(p, event->region());
        else
            p.drawImage(QPoint(0, 0), *m_surface);
        return;
    }
    if (scaled != m_scaled) {
        m_scaled = scaled;
        rebuild(); // what is kept follows how the view is drawn
    }
    if (!m_masked.isNull()) {
        p.drawImage(QPoint(0, 0), m_masked);
        return;
    }
    drawRegion(p, m_drawn & event->region());
}
