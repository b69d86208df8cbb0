// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

// Shows a drawing surface that its owner paints into. With white see-through,
// white pixels let the parent's face colour show. At a device pixel ratio of 1
// the surface is drawn clipped to where it is not white, so no copy of it is
// kept; at other ratios, where such a clip cannot be set to the exact device
// pixel, a see-through copy is kept instead, rebuilt in place on each change.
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
    void findDrawn();
    void makeSeeThroughCopy();

    const QImage *m_surface;
    bool m_whiteTransparent;
    QRegion m_drawn; // where the surface is not white, at ratio 1
    QImage m_masked; // the see-through copy, at other ratios
};
