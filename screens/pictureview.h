// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

// A picture control: shows one picture of the set at its natural size, clear
// pixels see-through. It draws the set's own image, palette pictures included,
// so no second copy of the pixels is kept (a QPixmap of a palette picture
// would be a full 32-bit copy).
class PictureView : public QWidget
{
    Q_OBJECT
public:
    PictureView(const QImage &picture, QWidget *parent);
    const QImage &picture() const { return m_picture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture; // shares the set's pixels
};
