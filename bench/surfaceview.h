// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

// Shows a drawing surface that its owner paints into. With white see-through,
// white pixels let the parent's face colour show; that copy is rebuilt only
// when the owner says the surface changed, into a buffer kept between redraws.
class SurfaceView : public QWidget
{
    Q_OBJECT
public:
    SurfaceView(const QImage *surface, bool whiteTransparent, QWidget *parent);
    void surfaceChanged();
    // What the control shows, at the surface's device pixel ratio.
    const QImage &shown() const { return m_whiteTransparent ? m_masked : *m_surface; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const QImage *m_surface;
    bool m_whiteTransparent;
    QImage m_masked;
};
