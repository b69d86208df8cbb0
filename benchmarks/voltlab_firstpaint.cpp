// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's start-up: "painted" after the main window's first paint,
// then quits once the screens built after that paint are ready as well.
#include "firstpaint.h"

#include "app/application.h"
#include "app/mainUnit.h"

int main(int argc, char *argv[])
{
    return runVoltlab(argc, argv, [](TForm1 &form) {
        new FirstPaintReporter(&form, [&form] { return form.isReady(); });
    });
}
