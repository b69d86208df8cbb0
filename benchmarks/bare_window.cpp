// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up and memory: an empty Qt Widgets window with Voltlab's
// client size, quitting after its first paint.
#include "firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(992, 669);
    FirstPaintReporter reporter(&window);
    window.show();
    return app.exec();
}
