// SPDX-License-Identifier: GPL-3.0-or-later
// The bench drawing read back from the surface's pixels at the bench's coordinates.
#include "windowfixture.h"

#include "bench/benchpainter.h"
#include "bench/surfaceview.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace
{
const QRgb silver = 0xc0c0c0;
const QRgb white = 0xffffff;

// The copy of a picture the bench draws on this run's screen: the sharp one
// at a device pixel ratio of 2.
const QImage &shown(Picture p)
{
    return testPictures().forRatio(p, qApp->devicePixelRatio());
}

// A picture as drawn over white, at device pixel (x, y) of it.
QRgb overAt(const QImage &pic, int x, int y)
{
    const QRgb c = pic.pixel(x, y);
    return qAlpha(c) == 0 ? white : (c & 0xffffff);
}

// The same at logical (x, y), read where Window::bench reads the surface.
QRgb over(const QImage &pic, int x, int y)
{
    const qreal dpr = pic.devicePixelRatio();
    return overAt(pic, int(x * dpr + dpr / 2), int(y * dpr + dpr / 2));
}

// Every device pixel of `part` (logical, in the picture's coordinates) is the
// picture's own where the bench drew it at `at`.
bool regionIs(const Window &w, Picture which, QPoint at, QRect part)
{
    const QImage &surface = w.form->osnSurface();
    const QImage &pic = shown(which);
    const int r = int(surface.devicePixelRatio());
    if (pic.devicePixelRatio() != r)
        return false;
    for (int y = part.top() * r; y < (part.bottom() + 1) * r; ++y)
        for (int x = part.left() * r; x < (part.right() + 1) * r; ++x)
            if ((surface.pixel(at.x() * r + x, at.y() * r + y) & 0xffffff) != overAt(pic, x, y))
                return false;
    return true;
}

// Each 2×2 block of device pixels in `part` of the surface is one colour: a
// picture of ratio 1 blown up.
bool pixelDoubled(const QImage &surface, QRect part)
{
    for (int y = part.top() * 2; y < (part.bottom() + 1) * 2; y += 2)
        for (int x = part.left() * 2; x < (part.right() + 1) * 2; x += 2) {
            const QRgb c = surface.pixel(x, y);
            if (surface.pixel(x + 1, y) != c || surface.pixel(x, y + 1) != c ||
                surface.pixel(x + 1, y + 1) != c)
                return false;
        }
    return true;
}
} // namespace

class TestBenchPicture : public QObject
{
    Q_OBJECT
private slots:
    void surfacesKeepTheirLogicalSize();
    void wires();
    void leadsAndDots_data();
    void leadsAndDots();
    void plugs();
    void lampAndSwitch();
    void picturesAtFullResolution();
    void picturesDrawAsQtDrawsThem_data();
    void picturesDrawAsQtDrawsThem();
    void schematicSeeThrough();
    void schematicSeeThroughScaled();
    void schematicSmoothWhenShrunk();
    void benchReadyOnEarlyNavigation();
    void redrawLeavesNothingBehind();
    void resistanceLabels();
};

void TestBenchPicture::surfacesKeepTheirLogicalSize()
{
    Window w;
    const QImage &osn = w.form->osnSurface();
    QCOMPARE(osn.deviceIndependentSize().toSize(), QSize(641, 480));
    QCOMPARE(osn.devicePixelRatio(), qApp->devicePixelRatio());
    QCOMPARE(w.form->shemaSurface().deviceIndependentSize().toSize(), QSize(310, 165));
    QCOMPARE(w.get("Img_osn")->geometry(), QRect(8, 8, 641, 480));
    QCOMPARE(w.get("GroupBox3")->geometry(), QRect(8, 8, 657, 490));
    QCOMPARE(w.get("Img_shema")->geometry(), QRect(672, 328, 310, 165));
    // The view shows exactly the surface.
    w.click("Button2");
    const QImage shown = w.get("Img_osn")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, osn.convertToFormat(QImage::Format_RGB32));
}

void TestBenchPicture::wires()
{
    Window w;
    const QPoint on[] = {{210, 374}, {180, 379}, {150, 384}, {15, 300},  {20, 384},
                         {45, 221},  {300, 221}, {340, 221}, {600, 221}, {620, 300},
                         {570, 470}, {500, 470}, {450, 420}, {420, 374}};
    for (QPoint p : on)
        QVERIFY2(w.bench(p.x(), p.y()) == silver,
                 qPrintable(QStringLiteral("no wire at %1,%2").arg(p.x()).arg(p.y())));
    // The pen is three pixels wide, centred on the line.
    QCOMPARE(w.bench(300, 220), silver);
    QCOMPARE(w.bench(300, 222), silver);
    QCOMPARE(w.bench(300, 218), white);
    QCOMPARE(w.bench(300, 224), white);
}

void TestBenchPicture::leadsAndDots_data()
{
    QTest::addColumn<int>("task");
    QTest::addColumn<int>("minusX");
    QTest::addColumn<int>("plusX");
    QTest::newRow("task 1") << 1 << 32 << 320;
    QTest::newRow("task 2") << 2 << 320 << 602;
    QTest::newRow("task 3") << 3 << 32 << 602;
}

void TestBenchPicture::leadsAndDots()
{
    QFETCH(int, task);
    QFETCH(int, minusX);
    QFETCH(int, plusX);
    Window w;
    w.state().task = task;
    w.form->paint_st();
    // Down from each terminal, along y = 170, and down to the wire.
    QCOMPARE(w.bench(289, 150), silver);
    QCOMPARE(w.bench(404, 150), silver);
    QCOMPARE(w.bench((289 + minusX) / 2, 170), silver);
    QCOMPARE(w.bench((404 + plusX) / 2, 170), silver);
    QCOMPARE(w.bench(minusX, 195), silver);
    QCOMPARE(w.bench(plusX, 195), silver);
    for (int x : {32, 320, 602}) {
        const bool used = x == minusX || x == plusX;
        QCOMPARE(w.bench(x, 195) == silver, used);
        // A dot is a white eye in a silver ring, where the bare wire would be silver.
        QCOMPARE(w.bench(x + 1, 221) == white, used);
        if (used) {
            QCOMPARE(w.bench(x + 1, 218), silver);
            QCOMPARE(w.bench(x - 2, 221), silver);
        }
    }
    const Picture expected[] = {Picture::Img_sh1, Picture::Img_sh2, Picture::Img_sh3};
    const QImage &sh = shown(expected[task - 1]);
    const QImage &shema = w.form->shemaSurface();
    QCOMPARE(sh.devicePixelRatio(), shema.devicePixelRatio());
    const int r = int(shema.devicePixelRatio());
    for (int y = 0; y < 165 * r; ++y)
        for (int x = 0; x < 302 * r; ++x)
            QCOMPARE(shema.pixel(x, y) & 0xffffff, overAt(sh, x, y));
}

void TestBenchPicture::plugs()
{
    Window w;
    const QImage &plug = shown(Picture::Img_kluch);
    const QPoint grip(8, 3); // a pixel of the plug above the box top
    QVERIFY(qAlpha(plug.pixel(grip * int(plug.devicePixelRatio()))) == 255);
    auto plugAt = [&](int x) {
        return w.bench(x + grip.x(), 197 + grip.y()) == over(plug, grip.x(), grip.y());
    };
    const int xs[2][4] = {{89, 133, 176, 220}, {399, 443, 486, 530}};
    for (int box = 0; box < 2; ++box)
        for (int n = 0; n < 4; ++n)
            QVERIFY(!plugAt(xs[box][n]));
    w.state().key2_1 = w.state().key2_2 = w.state().key2_3 = 1;
    w.form->paint_st();
    for (int n = 0; n < 4; ++n) {
        QVERIFY(!plugAt(xs[0][n]));
        QCOMPARE(plugAt(xs[1][n]), n < 3);
    }
    // Above the box top the plug stands on white.
    QVERIFY(regionIs(w, Picture::Img_kluch, {399, 197}, {0, 0, 17, 13}));
}

void TestBenchPicture::lampAndSwitch()
{
    Window w;
    QVERIFY(regionIs(w, Picture::Img_l0, {517, 358}, {0, 0, 53, 69}));
    QVERIFY(regionIs(w, Picture::Img_vk0, {30, 332}, {10, 10, 80, 40}));
    QVERIFY(regionIs(w, Picture::Img_akum, {230, 332}, {20, 0, 120, 40}));
    QVERIFY(regionIs(w, Picture::Img_amp, {222, 0}, {0, 0, 60, 130}));
    QVERIFY(regionIs(w, Picture::Img_Rm, {50, 210}, {20, 20, 60, 80}));
    QVERIFY(regionIs(w, Picture::Img_Rm, {360, 210}, {20, 20, 60, 80}));
    w.state().switch_on = 1;
    w.form->paint_st();
    QVERIFY(regionIs(w, Picture::Img_l1, {480, 332}, {37, 26, 53, 69}));
    QVERIFY(!regionIs(w, Picture::Img_l0, {517, 358}, {0, 0, 53, 69}));
    QVERIFY(regionIs(w, Picture::Img_vk1, {30, 332}, {10, 10, 80, 40}));
}

// At a device pixel ratio of 2 the bench and the schematic show the pictures'
// sharp copies pixel for pixel, not the pictures blown up; at 1 the pictures
// themselves.
void TestBenchPicture::picturesAtFullResolution()
{
    Window w;
    const QImage &osn = w.form->osnSurface();
    const qreal ratio = osn.devicePixelRatio();
    // Each with the part that no wire, lead, dot or glass lies over.
    const struct {
        Picture picture;
        QPoint at;
        QRect part;
    } drawn[] = {{Picture::Img_vk0, {30, 332}, {0, 0, 103, 48}},
                 {Picture::Img_akum, {230, 332}, {18, 0, 130, 146}},
                 {Picture::Img_l1, {480, 332}, {0, 100, 127, 36}},
                 {Picture::Img_l0, {517, 358}, {0, 0, 53, 69}},
                 {Picture::Img_Rm, {50, 210}, {0, 20, 228, 80}},
                 {Picture::Img_amp, {222, 0}, {0, 0, 248, 130}}};
    for (const auto &d : drawn) {
        const QImage &pic = shown(d.picture);
        QCOMPARE(pic.deviceIndependentSize(), QSizeF(testPictures().get(d.picture).size()));
        QCOMPARE(pic.devicePixelRatio(), ratio);
        QVERIFY2(regionIs(w, d.picture, d.at, d.part), PictureSet::name(d.picture));
        if (ratio == 2.0)
            QVERIFY2(!pixelDoubled(osn, d.part.translated(d.at)), PictureSet::name(d.picture));
    }
    if (ratio == 2.0)
        QVERIFY(!pixelDoubled(w.form->shemaSurface(), QRect(0, 0, 302, 165)));
    // The needle too, at its logical size.
    auto *needle = w.get<QLabel>("Img_str");
    QCOMPARE(needle->size(), QSize(10, 42));
    QCOMPARE(needle->pixmap().devicePixelRatio(), ratio);
    QCOMPARE(needle->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             shown(Picture::Img_str).convertToFormat(QImage::Format_ARGB32));
}

void TestBenchPicture::picturesDrawAsQtDrawsThem_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("format");
    QTest::addColumn<qreal>("ratio");
    const QPoint places[] = {{30, 332}, {0, 0}, {-7, -5}, {600, 440}, {-300, 100}, {700, 0}};
    for (int i = 0; i < kPictureCount; ++i)
        for (QPoint at : places)
            for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
                // 0.8: the window on a screen too small for it, at Qt's own
                // scale; inside and across the top-left corner are enough there.
                for (qreal ratio : {1.0, 2.0, 0.8})
                    if (ratio == 1.0 || ratio == 2.0 || at == QPoint(30, 332) ||
                        at == QPoint(-7, -5))
                        QTest::addRow("%s at %d,%d, %s, %gx",
                                      PictureSet::name(static_cast<Picture>(i)), at.x(), at.y(),
                                      f == QImage::Format_RGB32 ? "RGB32" : "ARGB32PM", ratio)
                            << i << at << int(f) << ratio;
}

// The bench writes the pictures' pixels itself; what it writes is what Qt
// draws from the 32-bit pictures, clipped at every edge. On a surface of
// ratio 2 that is the sharp copy where the set has one.
void TestBenchPicture::picturesDrawAsQtDrawsThem()
{
    QFETCH(int, picture);
    QFETCH(QPoint, at);
    QFETCH(int, format);
    QFETCH(qreal, ratio);
    const auto which = static_cast<Picture>(picture);
    const QImage &pic = testPictures().forRatio(which, ratio);
    QImage before(bench::kOsnSize * ratio, QImage::Format(format));
    before.setDevicePixelRatio(ratio);
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            before.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));

    QImage mine = before.copy();
    std::optional<QPainter> painter;
    bench::drawPicture(mine, at, testPictures(), which, painter);
    painter.reset();

    QImage qt = before.copy();
    QPainter p(&qt);
    // Shrunk or stretched by a fraction, sampled smoothly: picked pixels would
    // lose thin lines (a diagram's minus sign at 0.8).
    const qreal scale = ratio / pic.devicePixelRatio();
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale != std::round(scale));
    p.drawImage(at, pic.convertToFormat(pic.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32));
    p.end();
    QCOMPARE(mine, qt);
}

void TestBenchPicture::schematicSeeThrough()
{
    Window w;
    w.click("Button2");
    auto *view = w.get<SurfaceView>("Img_shema");
    const QColor face = w.get("P3")->palette().color(QPalette::Window);
    QVERIFY(face != QColor(Qt::white));
    // Each task's schematic, and the first again: where it is not white is
    // found once for each, and must be that task's.
    for (const char *task : {"", "Button9", "Button10", "Button8"}) {
        if (*task)
            w.click(task);
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Every white pixel of the surface shows the panel, every other one itself.
        const QImage &surface = w.form->shemaSurface();
        QCOMPARE(shown.size(), surface.size());
        int drawn = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) {
                const QRgb own = surface.pixel(x, y);
                if ((own & 0xffffff) == white) {
                    QCOMPARE(shown.pixel(x, y), face.rgb());
                } else {
                    ++drawn;
                    QCOMPARE(shown.pixel(x, y), own);
                }
            }
        QVERIFY(drawn > 200);
    }
}

// Shrunk to fit a small screen the view shows the see-through surface scaled,
// as a copy with white made clear; a clip at the unscaled pixels would cut
// the scaled ones.
void TestBenchPicture::schematicSeeThroughScaled()
{
    Window w;
    w.click("Button2");
    auto *view = w.get<SurfaceView>("Img_shema");
    const QImage &surface = w.form->shemaSurface();
    QImage clear = surface.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x)
            if ((clear.pixel(x, y) & 0xffffff) == white)
                clear.setPixel(x, y, 0);
    auto canvas = [&] {
        QImage img(QSize(320, 180), QImage::Format_RGB32);
        img.fill(QColor(0, 128, 128));
        return img;
    };
    for (int round = 0; round < 2; ++round) { // and again after a redraw
        QImage shown = canvas();
        QPainter p(&shown);
        // As the window shrunk to fit draws it.
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(0.8, 0.8);
        view->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.end();
        QImage expected = canvas();
        QPainter q(&expected);
        q.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        q.scale(0.8, 0.8);
        q.drawImage(QPoint(0, 0), clear);
        q.end();
        QCOMPARE(shown, expected);
        w.form->paint_st();
    }
    // Drawn unscaled again, it shows the surface pixel for pixel as before.
    const QImage again = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if ((surface.pixel(x, y) & 0xffffff) != white)
                QCOMPARE(again.pixel(x, y), surface.pixel(x, y));
}

// Shown at a fraction of its size by a painter that asks for nothing, as Qt
// 6.8 paints the window at its own scale 0.8 on a screen too small for it,
// the schematic is sampled smoothly all the same: picked pixels lose its thin
// lines (the voltmeter's minus sign, the subscripts).
void TestBenchPicture::schematicSmoothWhenShrunk()
{
    Window w;
    w.click("Button2");
    auto *view = w.get<SurfaceView>("Img_shema");
    const QColor teal(0, 128, 128);
    QCOMPARE(renderScaled(view, {320, 180}, teal, 0.8, false),
             renderScaled(view, {320, 180}, teal, 0.8, true));
}

void TestBenchPicture::benchReadyOnEarlyNavigation()
{
    // Straight to the experiment before the window has painted even once: the
    // screen comes up complete, drawn as in a window left to start by itself.
    FakeDisplay display;
    SteppingClock clock;
    FakeCalculator calculator;
    TForm1 early(testPictures(), {display, clock, calculator});
    early.show();
    early.findChild<QPushButton *>("Button2")->click();
    QVERIFY(early.findChild<QWidget *>("P3")->isVisible());
    QVERIFY(early.findChild<QWidget *>("Img_osn")->isVisible());
    QCOMPARE(early.findChild<QLabel *>("Lbl_Rm1")->text(), QString("10"));
    Window settled;
    QCOMPARE(early.osnSurface(), settled.form->osnSurface());
    auto *view = early.findChild<SurfaceView *>("Img_shema");
    auto *settledView = settled.get<SurfaceView>("Img_shema");
    QCOMPARE(view->grab().toImage(), settledView->grab().toImage());
    // Later redraws show through just the same.
    for (int task : {2, 3, 1}) {
        early.chooseTask(task);
        settled.form->chooseTask(task);
        QCOMPARE(view->grab().toImage(), settledView->grab().toImage());
    }
}

void TestBenchPicture::redrawLeavesNothingBehind()
{
    Window w;
    w.state().key1_2 = 1;
    w.state().switch_on = 1;
    w.state().task = 3;
    w.form->paint_st();
    const QImage first = w.form->osnSurface().copy();
    w.form->paint_st();
    QCOMPARE(w.form->osnSurface(), first);

    // Back to the starting state: the same picture as a fresh window's.
    w.state().key1_2 = 0;
    w.state().switch_on = 0;
    w.state().task = 1;
    w.form->paint_st();
    Window fresh(false);
    QCOMPARE(w.form->osnSurface(), fresh.form->osnSurface());
    QCOMPARE(w.form->shemaSurface(), fresh.form->shemaSurface());
}

void TestBenchPicture::resistanceLabels()
{
    Window w;
    auto *l1 = w.get<QLabel>("Lbl_Rm1");
    auto *l2 = w.get<QLabel>("Lbl_Rm2");
    QCOMPARE(l1->text(), QString("10"));
    QCOMPARE(l1->pos(), QPoint(150, 290));
    QCOMPARE(l2->pos(), QPoint(460, 290));
    QCOMPARE(l1->font().pixelSize(), 24);
    QVERIFY(l1->font().bold());
    QCOMPARE(l1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Sized to the text, in front of the bench.
    QCOMPARE(l1->size(), l1->sizeHint());
    QVERIFY(l1->width() >= 20 && l1->width() <= 34);
    auto *box = w.get("GroupBox3");
    QVERIFY(box->children().indexOf(l1) > box->children().indexOf(w.get("Img_osn")));
}

QTEST_MAIN(TestBenchPicture)
#include "tst_benchpicture.moc"
