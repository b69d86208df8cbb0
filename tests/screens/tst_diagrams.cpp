// SPDX-License-Identifier: GPL-3.0-or-later
// The procedure screen's circuit diagrams read against the bench they stand
// for, and the screens' pictures at the screen's full resolution.
#include "windowfixture.h"

#include "screens/pictureview.h"

#include <QPoint>
#include <QSet>

#include <vector>

namespace
{
const QRgb silver = 0xc0c0c0;

// The points reached from `start` through 4-neighbours for which `in` holds.
template <class In> QSet<quint64> fill(QPoint start, QSize size, In in)
{
    auto key = [](QPoint p) { return (quint64(quint32(p.y())) << 32) | quint32(p.x()); };
    QSet<quint64> seen;
    if (!in(start))
        return seen;
    std::vector<QPoint> todo{start};
    seen.insert(key(start));
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + d;
            if (q.x() < 0 || q.y() < 0 || q.x() >= size.width() || q.y() >= size.height() ||
                seen.contains(key(q)) || !in(q))
                continue;
            seen.insert(key(q));
            todo.push_back(q);
        }
    }
    return seen;
}

bool contains(const QSet<quint64> &set, QPoint p)
{
    return set.contains((quint64(quint32(p.y())) << 32) | quint32(p.x()));
}

// Which sides of the loop a battery pole's wire reaches, through the lamp but
// not the open switch or the boxes: the side of R1's free end (left), of R2's
// (right).
struct Reach {
    bool left = false, right = false;
    bool operator==(const Reach &) const = default;
};

char *toString(const Reach &r)
{
    return qstrdup(r.left && r.right ? "both sides"
                   : r.left          ? "R1's side"
                   : r.right         ? "R2's side"
                                     : "neither side");
}

// The bench: the battery's terminals at (244, 374) and (382, 374); its + is
// the one on the side of the red + mark on its face.
struct BenchPoles {
    Reach plus, minus;
};

BenchPoles benchPoles(const Window &w)
{
    qint64 sum = 0, count = 0;
    for (int y = 332; y < 478; ++y)
        for (int x = 230; x < 396; ++x) {
            const QRgb c = w.bench(x, y);
            if (qRed(c) > 200 && qGreen(c) < 110 && qBlue(c) < 110) {
                sum += x;
                ++count;
            }
        }
    if (count == 0)
        qFatal("no red + mark on the battery");
    const bool plusRight = sum / count > 230 + 166 / 2;
    const QPoint left(244, 374), right(382, 374);
    auto reach = [&](QPoint terminal) {
        // The lamp conducts, the open switch does not.
        const QRect lamp(480, 332, 127, 142);
        const auto wire = fill(terminal, QSize(641, 480), [&](QPoint p) {
            return lamp.contains(p) || w.bench(p.x(), p.y()) == silver;
        });
        // The wires up the bench's sides, to the first box's free end and the second's.
        return Reach{contains(wire, {15, 300}), contains(wire, {620, 300})};
    };
    return {reach(plusRight ? right : left), reach(plusRight ? left : right)};
}

// A diagram: the battery's plates in its bottom wire (rows 110 to 165), the
// long thin one (+) and the short thick one (−), and where the ink of each,
// kept to those rows, reaches the loop's sides.
struct DiagramPoles {
    bool found = false;
    Reach plus, minus;
};

DiagramPoles diagramPoles(const QImage &picture)
{
    const int r = int(picture.devicePixelRatio());
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    auto ink = [&](QPoint p) {
        const QRgb c = img.pixel(p);
        return qAlpha(c) == 255 && qGray(c) < 128;
    };
    const int top = 110 * r, bottom = 166 * r;
    int minX = img.width(), maxX = -1;
    std::vector<int> run(size_t(img.width()), 0); // each column's longest run of ink
    for (int x = 0; x < img.width(); ++x) {
        int length = 0;
        for (int y = top; y < bottom; ++y) {
            length = ink({x, y}) ? length + 1 : 0;
            run[size_t(x)] = std::max(run[size_t(x)], length);
            if (length) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    DiagramPoles poles;
    int longPlate = -1, thickPlate = -1;
    for (int x = minX + 4 * r; x <= maxX - 4 * r; ++x) {
        if (run[size_t(x)] >= 27 * r && longPlate < 0)
            longPlate = x;
        int wide = 0;
        while (x + wide <= maxX && run[size_t(x + wide)] >= 12 * r &&
               run[size_t(x + wide)] <= 20 * r)
            ++wide;
        if (wide >= 4 * r && thickPlate < 0)
            thickPlate = x;
    }
    if (longPlate < 0 || thickPlate < 0)
        return poles;
    poles.found = true;
    auto reach = [&](int plate) {
        int y = top;
        while (!ink({plate, y}))
            ++y;
        const auto wire = fill({plate, y}, img.size(),
                               [&](QPoint p) { return p.y() >= top && p.y() < bottom && ink(p); });
        bool left = false, right = false;
        for (int yy = top; yy < bottom; ++yy) {
            left |= contains(wire, {minX, yy}) || contains(wire, {minX + 1, yy});
            right |= contains(wire, {maxX, yy}) || contains(wire, {maxX - 1, yy});
        }
        return Reach{left, right};
    };
    poles.plus = reach(longPlate);
    poles.minus = reach(thickPlate);
    return poles;
}

// Each 2×2 block of device pixels is one colour: a picture of ratio 1 blown up.
bool pixelDoubled(const QImage &img)
{
    for (int y = 0; y + 1 < img.height(); y += 2)
        for (int x = 0; x + 1 < img.width(); x += 2) {
            const QRgb c = img.pixel(x, y);
            if (img.pixel(x + 1, y) != c || img.pixel(x, y + 1) != c ||
                img.pixel(x + 1, y + 1) != c)
                return false;
        }
    return true;
}
} // namespace

class TestDiagrams : public QObject
{
    Q_OBJECT
private slots:
    void diagramsAgreeWithTheBench();
    void picturesAtFullResolution();
};

// A student who follows a diagram puts the meter's + where the bench has it:
// the diagram's + plate is wired towards the side the bench's battery + is,
// its − plate through the switch, as on the bench.
void TestDiagrams::diagramsAgreeWithTheBench()
{
    Window w;
    const BenchPoles bench = benchPoles(w);
    // The bench itself: + runs by the lamp to the second box, − to the switch.
    QCOMPARE(bench.plus, (Reach{false, true}));
    QCOMPARE(bench.minus, (Reach{false, false}));
    for (const char *name : {"Img_sh1", "Img_sh2", "Img_sh3"}) {
        const DiagramPoles diagram = diagramPoles(w.get<PictureView>(name)->shown());
        QVERIFY2(diagram.found, name);
        QCOMPARE(diagram.plus, bench.plus);
        QCOMPARE(diagram.minus, bench.minus);
    }
}

// Each picture of the two screens shows the copy made for the screen's ratio
// pixel for pixel: at 2 the sharp copy, not the picture blown up.
void TestDiagrams::picturesAtFullResolution()
{
    Window w;
    const qreal ratio = qApp->devicePixelRatio();
    const struct {
        const char *name;
        Picture picture;
    } views[] = {{"Image1", Picture::Image1},
                 {"Image2", Picture::Image2},
                 {"Img_sh1", Picture::Img_sh1},
                 {"Img_sh2", Picture::Img_sh2},
                 {"Img_sh3", Picture::Img_sh3}};
    for (const auto &v : views) {
        auto *view = w.get<PictureView>(v.name);
        const QImage &pic = testPictures().forRatio(v.picture, ratio);
        QCOMPARE(view->shown(), pic);
        QCOMPARE(pic.devicePixelRatio(), ratio);
        // The same place and size at every ratio.
        QCOMPARE(view->size(), testPictures().get(v.picture).size());
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), pic.size());
        const QImage opaque = pic.convertToFormat(QImage::Format_ARGB32);
        const QRgb face = view->parentWidget()->palette().color(QPalette::Window).rgb();
        int mismatches = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = opaque.pixel(x, y);
                // See-through pixels show the frame's face.
                if (qAlpha(c) == 255 ? shot.pixel(x, y) != c
                                     : qAlpha(shot.pixel(x, y)) == 255 && shot.pixel(x, y) != face)
                    ++mismatches;
            }
        QVERIFY2(
            mismatches == 0,
            qPrintable(
                QStringLiteral("%1: %2 pixels differ").arg(QLatin1String(v.name)).arg(mismatches)));
        if (ratio == 2.0)
            QVERIFY2(!pixelDoubled(shot), v.name);
    }
}

QTEST_MAIN(TestDiagrams)
#include "tst_diagrams.moc"
