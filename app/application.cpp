// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/lifecycle.h"
#include "fonts/fonts.h"
#include "platform/labstyle.h"

#include <QApplication>

// Sets style, font substitutes and font for the whole application, and runs the program through a
// local Lifecycle, whose start calls applyLook() in turn.
void applyLook()
{
    QApplication::setStyle(new LabStyle);
    installFontSubstitutes();
    QApplication::setFont(programFont(11));
}

int runVoltlab(int argc, char *argv[], const std::function<void(TForm1 &)> &beforeShow)
{
    Lifecycle life(argc, argv);
    return life.run(beforeShow);
}
