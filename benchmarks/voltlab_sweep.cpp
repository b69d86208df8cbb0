// SPDX-License-Identifier: GPL-3.0-or-later
// What a full-scale sweep of the real window costs on the platform it is run
// on (an X server, for the figure that matters): each click on the switch,
// the bench redraw and the 52 steps of the needle up or down that it starts,
// until the last step is on the screen. Prints sweepcost's line.
//   voltlab_sweep [sweeps]      (default 20: 10 up, 10 down)
#include "sweepcost.h"

#include "app/application.h"
#include "app/mainUnit.h"
#include "bench/circuitmodel.h"
#include "bench/needlesweep.h"
#include "platform/tickclock.h"
#include "standins.h"
#include "testpictures.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace
{
// Lets the window and the X server settle between sweeps.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    const int sweeps = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    QApplication app(argc, argv);
    applyLook();
    // Already at the window's own mode, so the display never changes.
    FakeDisplay display;
    display.w = 1024;
    display.h = 768;
    SteadyTickClock clock;
    FakeCalculator calculator;
    TForm1 form(testPictures(), {display, clock, calculator});
    form.show();
    auto button = [&form](const char *name) {
        return form.findChild<QPushButton *>(QLatin1String(name));
    };
    button("Button2")->click();
    button("Button10")->click(); // task 3: the whole source under the meter
    idle(300);
    if (form.state().deflection != circuit::kFullScale) {
        std::fprintf(stderr, "voltlab_sweep: task 3 did not give a full-scale deflection\n");
        return 1;
    }
    const auto *needle = form.findChild<QLabel *>(QStringLiteral("Img_str"));
    constexpr int kSteps = circuit::kFullScale / needle::kStep + 2;
    sweepcost::Meter meter;
    for (int i = 0; i < sweeps; ++i) {
        const bool up = form.state().switch_on == 0;
        meter.start();
        form.Img_vklClick();
        // The last step's repaint is still to be sent.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        meter.stop(kSteps);
        if (needle->x() != (up ? 250 + circuit::kFullScale : 250)) {
            std::fprintf(stderr, "voltlab_sweep: the needle did not come to rest\n");
            return 1;
        }
        idle(30);
    }
    meter.print();
    return 0;
}
