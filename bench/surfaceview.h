// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <utility>
#include <vector>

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
    // Called by the owner after each redraw of the surface. `content` names
    // what the surface now shows, where the owner knows: a redraw with a name
    // given before shows the same pixels as then, and where they are not
    // white is not looked for again. Unnamed, it always is.
    static constexpr int kUnnamed = -1;
    void surfaceChanged(int content = kUnnamed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild(int content = kUnnamed);
    void findDrawn();
    void makeSeeThroughCopy();
    void drawRegion(QPainter &p, const QRegion &area) const;

    const QImage *m_surface;
    bool m_whiteTransparent;
    bool m_scaled = false; // how the view was last drawn: it decides what is kept
    QRegion m_drawn;       // where the surface is not white, drawn pixel for pixel
    std::vector<std::pair<int, QRegion>> m_drawnFor; // m_drawn of each named content
    QImage m_masked;                                 // the see-through copy, drawn scaled
};
