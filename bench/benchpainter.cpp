// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/benchpainter.h"

#include <QPainter>
#include <QPolygon>

namespace bench
{

namespace
{

const QColor clWhite(255, 255, 255);
const QColor clSilver(192, 192, 192);

void polyline(QPainter &p, std::initializer_list<QPoint> points)
{
    p.drawPolyline(QPolygon(QList<QPoint>(points)));
}

// The dot that marks where a meter lead meets the upper wire.
void dot(QPainter &p, int x)
{
    p.drawEllipse(QRect(QPoint(x - 3, 218), QPoint(x + 3, 224)).adjusted(0, 0, -1, -1));
}

} // namespace

QImage makeSurface(QSize logical, qreal devicePixelRatio)
{
    QImage img(logical * devicePixelRatio, QImage::Format_RGB32);
    img.setDevicePixelRatio(devicePixelRatio);
    img.fill(clWhite);
    return img;
}

int plugX(int box, int n)
{
    static constexpr int xs[2][4] = {{89, 133, 176, 220}, {399, 443, 486, 530}};
    return xs[box - 1][n - 1];
}

void paintBench(const BenchState &s, const PictureSet &pics, QImage &osn, QImage &shema)
{
    QPainter p(&osn);
    p.fillRect(QRect(QPoint(0, 0), kOsnSize), clWhite);
    {
        QPainter ps(&shema);
        ps.fillRect(QRect(QPoint(0, 0), kShemaSize), clWhite);
    }

    p.drawImage(QPoint(30, 332), pics.get(s.switch_on == 1 ? Picture::Img_vk1 : Picture::Img_vk0));
    p.drawImage(QPoint(230, 332), pics.get(Picture::Img_akum));
    p.drawImage(QPoint(480, 332), pics.get(Picture::Img_l1));
    if (s.switch_on == 0)
        p.drawImage(QPoint(517, 358), pics.get(Picture::Img_l0));
    p.drawImage(QPoint(50, 210), pics.get(Picture::Img_Rm));
    p.drawImage(QPoint(360, 210), pics.get(Picture::Img_Rm));
    p.drawImage(QPoint(222, 0), pics.get(Picture::Img_amp));

    for (int box = 1; box <= 2; ++box)
        for (int n = 1; n <= 4; ++n)
            if (s.key(box, n) == 1)
                p.drawImage(QPoint(plugX(box, n), 197), pics.get(Picture::Img_kluch));

    // Lines run through pixel centres, so a 3-px wire covers the row above and
    // below its own at any device pixel ratio.
    p.translate(0.5, 0.5);
    p.setPen(QPen(clSilver, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(clWhite);
    polyline(p, {{244, 374}, {180, 374}, {180, 384}, {133, 384}});
    polyline(p, {{32, 384}, {15, 384}, {15, 221}, {56, 221}});
    polyline(p, {{272, 221}, {364, 221}});
    polyline(p, {{580, 221}, {620, 221}, {620, 470}, {554, 470}});
    polyline(p, {{531, 470}, {450, 470}, {450, 374}, {382, 374}});

    // The minus lead lands left of the first box except in task 2, the plus
    // lead between the boxes in task 1 and right of the second box otherwise.
    const int minusX = s.task == 2 ? 320 : 32;
    const int plusX = s.task == 1 ? 320 : 602;
    polyline(p, {{289, 139}, {289, 170}, {minusX, 170}, {minusX, 220}});
    polyline(p, {{404, 139}, {404, 170}, {plusX, 170}, {plusX, 220}});
    dot(p, minusX + 1);
    dot(p, plusX + 1);
    p.end();

    const Picture schematic = s.task == 1   ? Picture::Img_sh1
                              : s.task == 2 ? Picture::Img_sh2
                                            : Picture::Img_sh3;
    QPainter ps(&shema);
    ps.drawImage(QPoint(0, 0), pics.get(schematic));
}

} // namespace bench
