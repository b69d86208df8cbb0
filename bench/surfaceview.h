// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

class QPainter;

// Shows a drawing surface that its owner paints into. With white see-through,
// white pixels let the parent's face colour show. Drawn pixel for pixel (ratio
// 1, no scaling) the surface is clipped to where it is not white, so no copy of
// it is kept; drawn scaled, where such a clip would cut through pixels, a
// see-through copy is kept instead, rebuilt in place on each change.
class SurfaceView : public QWidget
{
    Q_OBJECT
public:
    SurfaceView(const QImage *surface, bool whiteTransparent, QWidget *parent);
    // Called by the owner after each redraw of the surface.
    void surfaceChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void findDrawn();
    void makeSeeThroughCopy();
    void drawRegion(QPainter &p, const QRegion &area) const;

    const QImage *m_surface;
    bool m_whiteTransparent;
    bool m_scaled = false; // how the view was last drawn: it decides what is kept
    QRegion m_drawn;       // where the surface is not white, drawn pixel for pixel
    QImage m_masked;       // the see-through copy, drawn scaled
};
