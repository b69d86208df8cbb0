// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

// A picture control: shows one picture of the set at its natural size, clear
// pixels see-through. It draws the set's own image, palette pictures included,
// so no second copy of the pixels is kept (a QPixmap of a palette picture
// would be a full 32-bit copy). On a screen of device pixel ratio above 1 it
// shows the picture's sharp copy, drawn at twice the size, where it has one.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    // `sharp`: the copy of device pixel ratio 2, or a null image.
    PictureView(const QImage &picture, const QImage &sharp, QWidget *parent);
    const QImage &picture() const { return m_picture; }
    // What the view draws at its present device pixel ratio.
    const QImage &shown() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture; // shares the set's pixels
    QImage m_sharp;   // so does this
};
