// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a sweep: a bare Qt Widgets window of the program's size that
// moves a needle-sized picture over a bench-sized picture 52 times, 4 px and
// 2 ms apart, asleep in the event loop between moves (a precise Qt timer).
// Prints sweepcost's line for the same number of sweeps as voltlab_sweep.
//   sweep_floor [sweeps]
#include "sweepcost.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace
{
constexpr int kSteps = 52;

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QPixmap benchPicture()
{
    QImage img(641, 480, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(255 - x / 4, 255 - y / 4, 200 + (x + y) % 56));
    return QPixmap::fromImage(img);
}

// Dark, with see-through edges, as the program's needle.
QPixmap needlePicture()
{
    QImage img(10, 42, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(3, 0, 4, 42, Qt::black);
    p.end();
    return QPixmap::fromImage(img);
}
} // namespace

int main(int argc, char *argv[])
{
    const int sweeps = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(992, 669);
    QLabel bench(&window);
    bench.setPixmap(benchPicture());
    bench.setGeometry(8, 8, 641, 480);
    QLabel needle(&window);
    needle.setPixmap(needlePicture());
    needle.setGeometry(8 + 250, 8 + 65, 10, 42);
    window.show();
    idle(300);

    sweepcost::Meter meter;
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    step.setInterval(2);
    for (int i = 0; i < sweeps; ++i) {
        const int dir = i % 2 == 0 ? 4 : -4;
        int moved = 0;
        QEventLoop loop;
        QObject::connect(&step, &QTimer::timeout, &loop, [&] {
            needle.move(needle.x() + dir, needle.y());
            if (++moved == kSteps)
                loop.quit();
        });
        meter.start();
        step.start();
        loop.exec();
        step.stop();
        QObject::disconnect(&step, nullptr, &loop, nullptr);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        meter.stop(kSteps);
        idle(30);
    }
    meter.print();
    return 0;
}
