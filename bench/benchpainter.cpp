// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/benchpainter.h"

#include "platform/qtdrawing.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>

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

namespace
{

// A palette picture drawn pixel for pixel onto a surface of the same whole
// device pixel ratio (1, or 2 with the sharp copies). The set's clear pixels
// have alpha 0 and all others alpha 255 (decodeGif makes them so), so drawing
// one over is copying its opaque pixels.
bool drawsThroughRuns(const QImage &surface, const QImage &pic)
{
    const qreal ratio = surface.devicePixelRatio();
    if (pic.devicePixelRatio() != ratio || (ratio != 1.0 && ratio != 2.0))
        return false;
    if (surface.format() != QImage::Format_RGB32 &&
        surface.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    return pic.format() == QImage::Format_Indexed8;
}

// Only the opaque runs are visited, each a plain loop through the palette:
// most of a see-through picture is clear, and a loop over every pixel, or
// QPainter converting the picture, takes a bench redraw far longer.
void drawRuns(QImage &surface, QPoint at, const QImage &pic, const std::vector<OpaqueRun> &runs)
{
    std::array<quint32, 256> words{};
    const QList<QRgb> colours = pic.colorTable();
    for (qsizetype i = 0; i < colours.size() && i < 256; ++i)
        words[size_t(i)] = colours[i];
    const qsizetype outStride = surface.bytesPerLine();
    const qsizetype inStride = pic.bytesPerLine();
    uchar *outBits = surface.bits();
    const uchar *inBits = pic.constBits();
    const int width = surface.width();
    const int height = surface.height();
    for (const OpaqueRun &run : runs) {
        const int y = at.y() + run.y;
        if (y < 0 || y >= height)
            continue;
        const int x0 = std::max(0, at.x() + run.x);
        const int x1 = std::min(width, at.x() + run.x + run.length);
        if (x0 >= x1)
            continue;
        const uchar *in = inBits + run.y * inStride + (x0 - at.x());
        auto *out = reinterpret_cast<quint32 *>(outBits + y * outStride) + x0;
        for (int i = 0; i < x1 - x0; ++i)
            out[i] = words[in[i]];
    }
}

} // namespace

void drawPicture(QImage &surface, QPoint at, const PictureSet &pics, Picture which,
                 std::optional<QPainter> &painter)
{
    const QImage &pic = pics.forRatio(which, surface.devicePixelRatio());
    if (drawsThroughRuns(surface, pic)) {
        // A painter still open on the surface would not see the pixels written here.
        painter.reset();
        // In device pixels, the picture's and the surface's alike.
        drawRuns(surface, at * int(surface.devicePixelRatio()), pic,
                 pics.opaqueRuns(which, &pic == &pics.sharp(which)));
        return;
    }
    if (!painter)
        painter.emplace(&surface);
    smoothWhereFractional(*painter, surface.devicePixelRatio() / pic.devicePixelRatio());
    // Scaled, Qt samples a palette picture differently from a 32-bit one;
    // the 32-bit one is what the bench has always been drawn from.
    painter->drawImage(at, pic.format() == QImage::Format_Indexed8
                               ? pic.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               : pic);
}

int plugX(int box, int n)
{
    static constexpr int xs[2][4] = {{89, 133, 176, 220}, {399, 443, 486, 530}};
    return xs[box - 1][n - 1];
}

void paintBench(const BenchState &s, const PictureSet &pics, QImage &osn, QImage &shema)
{
    // The whole logical area at any ratio is the whole image.
    osn.fill(clWhite);
    shema.fill(clWhite);

    std::optional<QPainter> p;
    auto draw = [&](QPoint at, Picture pic) { drawPicture(osn, at, pics, pic, p); };
    draw({30, 332}, s.switch_on == 1 ? Picture::Img_vk1 : Picture::Img_vk0);
    draw({230, 332}, Picture::Img_akum);
    draw({480, 332}, Picture::Img_l1);
    if (s.switch_on == 0)
        draw({517, 358}, Picture::Img_l0);
    draw({50, 210}, Picture::Img_Rm);
    draw({360, 210}, Picture::Img_Rm);
    draw({222, 0}, Picture::Img_amp);

    for (int box = 1; box <= 2; ++box)
        for (int n = 1; n <= 4; ++n)
            if (s.key(box, n) == 1)
                draw({plugX(box, n), 197}, Picture::Img_kluch);

    if (!p)
        p.emplace(&osn);
    // Lines run through pixel centres, so a 3-px wire covers the row above and
    // below its own at any device pixel ratio.
    p->translate(0.5, 0.5);
    p->setPen(QPen(clSilver, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(clWhite);
    polyline(*p, {{244, 374}, {180, 374}, {180, 384}, {133, 384}});
    polyline(*p, {{32, 384}, {15, 384}, {15, 221}, {56, 221}});
    polyline(*p, {{272, 221}, {364, 221}});
    polyline(*p, {{580, 221}, {620, 221}, {620, 470}, {554, 470}});
    polyline(*p, {{531, 470}, {450, 470}, {450, 374}, {382, 374}});

    // The minus lead lands left of the first box except in task 2, the plus
    // lead between the boxes in task 1 and right of the second box otherwise.
    const int minusX = s.task == 2 ? 320 : 32;
    const int plusX = s.task == 1 ? 320 : 602;
    polyline(*p, {{289, 139}, {289, 170}, {minusX, 170}, {minusX, 220}});
    polyline(*p, {{404, 139}, {404, 170}, {plusX, 170}, {plusX, 220}});
    dot(*p, minusX + 1);
    dot(*p, plusX + 1);
    p.reset();

    std::optional<QPainter> ps;
    drawPicture(shema, {0, 0}, pics, schematicPicture(s), ps);
}

Picture schematicPicture(const BenchState &s)
{
    return s.task == 1 ? Picture::Img_sh1 : s.task == 2 ? Picture::Img_sh2 : Picture::Img_sh3;
}

} // namespace bench
